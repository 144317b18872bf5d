// Hands generated text to the web view as a file download, the way any page does.

/** How long the object address and the link outlive the click that starts the download. */
export const DOWNLOAD_CLEANUP_MS = 100;

/** Offers `text` as a download named `fileName` through a hidden link to a Blob. */
export function downloadTextFile(text: string, fileName: string, type = 'text/csv;charset=utf-8;'): void {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  // Revoking at once could cancel a download the web view has not started reading yet.
  setTimeout(() => {
    link.remove();
    URL.revokeObjectURL(url);
  }, DOWNLOAD_CLEANUP_MS);
}
