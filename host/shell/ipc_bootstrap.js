// Connects the page to the host's web channel once; every client in the page shares this connection
// through the promise window.__shellIpc (of the host's "bridge" object).
(function () {
  if (window.__shellIpc || typeof QWebChannel === 'undefined') return;
  window.__shellIpc = new Promise(function (resolve, reject) {
    var tries = 0;
    (function connect() {
      if (typeof qt !== 'undefined' && qt.webChannelTransport) {
        new QWebChannel(qt.webChannelTransport, function (channel) {
          resolve(channel.objects.bridge);
        });
      } else if (++tries > 200) {
        reject(new Error('IPC bridge not available'));
      } else {
        setTimeout(connect, 10);
      }
    })();
  });
  // A page that never calls the host must not report an unhandled rejection.
  window.__shellIpc.catch(function () {});
})();
