// Runs the picture-taking scripts of the real app (not tests, so not part of `make test`).
import { defineConfig } from 'vitest/config';
import app from '../../ui/vitest.app.config';

export default defineConfig({ ...app, test: { ...app.test, include: ['**/*.refs.ts'] } });
