#!/usr/bin/env node
// Prints the import circles among the UI's own modules, and among its folders (engine, host, views, ...), and
// exits non-zero when there is one; with --graph it prints every module's imports of ours first. Type-only
// and dynamic imports count: a module that names another's type still cannot be read without it.
//   node scripts/import-circles.mjs [--graph] [folder, default ui]
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import ts from 'typescript';

const args = process.argv.slice(2);
const showGraph = args.includes('--graph');
const root = resolve(args.find((a) => !a.startsWith('--')) ?? 'ui');

function sources(folder) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === 'node_modules' ? [] : sources(path);
    return /\.tsx?$/.test(entry.name) && !entry.name.endsWith('.d.ts') ? [path] : [];
  });
}

const files = sources(root).sort();
const ours = new Set(files);
const options = {
  module: ts.ModuleKind.ESNext,
  moduleResolution: ts.ModuleResolutionKind.Bundler,
  jsx: ts.JsxEmit.Preserve,
};
const host = ts.createCompilerHost(options);

/** The modules of ours that `file` imports, statically, for types only, or with import(). */
function importsOf(file) {
  const { importedFiles } = ts.preProcessFile(readFileSync(file, 'utf8'), true, true);
  const found = new Set();
  for (const { fileName } of importedFiles) {
    if (!fileName.startsWith('.')) continue;
    const resolved = ts.resolveModuleName(fileName, file, options, host).resolvedModule?.resolvedFileName;
    if (resolved && ours.has(resolved)) found.add(resolved);
  }
  return [...found].sort();
}

const graph = new Map(files.map((f) => [f, importsOf(f)]));
const name = (f) => relative(root, f);

if (showGraph) {
  for (const [file, imports] of graph) console.log(`${name(file)} -> ${imports.map(name).join(', ') || '(none)'}`);
  console.log('');
}

// Tarjan's strongly connected components: every circle lies inside one component of two or more nodes.
function circles(graph) {
  let index = 0;
  const order = new Map();
  const low = new Map();
  const stack = [];
  const onStack = new Set();
  const components = [];
  const visit = (node) => {
    order.set(node, index);
    low.set(node, index++);
    stack.push(node);
    onStack.add(node);
    for (const next of graph.get(node)) {
      if (!order.has(next)) {
        visit(next);
        low.set(node, Math.min(low.get(node), low.get(next)));
      } else if (onStack.has(next)) {
        low.set(node, Math.min(low.get(node), order.get(next)));
      }
    }
    if (low.get(node) !== order.get(node)) return;
    const component = [];
    let member;
    do {
      member = stack.pop();
      onStack.delete(member);
      component.push(member);
    } while (member !== node);
    if (component.length > 1 || graph.get(node).includes(node)) components.push(component.sort());
  };
  for (const node of graph.keys()) if (!order.has(node)) visit(node);
  return components;
}

/** One shortest circle through `start` inside its component, found breadth first. */
function circleThrough(graph, start, members) {
  const inside = new Set(members);
  const from = new Map([[start, null]]);
  const queue = [start];
  while (queue.length) {
    const node = queue.shift();
    for (const next of graph.get(node)) {
      if (next === start) {
        const path = [node];
        while (from.get(path[0])) path.unshift(from.get(path[0]));
        return [...path, start];
      }
      if (inside.has(next) && !from.has(next)) {
        from.set(next, node);
        queue.push(next);
      }
    }
  }
  return [start];
}

// The folder graph: a module at the top of the tree is a folder of its own.
const folderOf = (file) => name(file).split('/')[0];
const folders = new Map();
for (const [file, imports] of graph) {
  const from = folderOf(file);
  const to = folders.get(from) ?? new Set();
  for (const next of imports) if (folderOf(next) !== from) to.add(folderOf(next));
  folders.set(from, to);
}
const folderGraph = new Map([...folders].map(([folder, to]) => [folder, [...to].sort()]));
// Which modules make a folder import another, to show where a folder circle comes from.
const because = (a, b) =>
  [...graph]
    .filter(([file]) => folderOf(file) === a)
    .flatMap(([file, imports]) => imports.filter((n) => folderOf(n) === b).map((n) => `${name(file)} -> ${name(n)}`));

let found = 0;
for (const members of circles(graph)) {
  found++;
  console.log(`modules in a circle: ${members.map(name).join(', ')}`);
  console.log(`  e.g. ${circleThrough(graph, members[0], members).map(name).join(' -> ')}`);
}
for (const members of circles(folderGraph)) {
  found++;
  console.log(`folders in a circle: ${members.join(', ')}`);
  for (const a of members)
    for (const b of folderGraph.get(a))
      if (members.includes(b)) for (const edge of because(a, b)) console.log(`  ${edge}`);
}

const edges = [...graph.values()].reduce((n, imports) => n + imports.length, 0);
console.log(`${files.length} modules, ${edges} imports of ours: ${found === 0 ? 'no circle' : `${found} circle(s)`}`);
if (found) process.exitCode = 1;
