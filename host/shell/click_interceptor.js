// Opens target="_blank" web, mail and phone links through the host's link opener, not a browser window.
(function () {
  if (window.__shellLinkInterceptor) return;
  window.__shellLinkInterceptor = true;
  var prefixes = ['http://', 'https://', 'mailto:', 'tel:'];
  window.addEventListener(
    'click',
    function (event) {
      var target = event.target;
      var anchor = target && target.closest ? target.closest('a') : null;
      if (!anchor || typeof anchor.href !== 'string' || anchor.target !== '_blank') return;
      var href = anchor.href;
      if (!href || !prefixes.some(function (p) { return href.indexOf(p) === 0; })) return;
      event.preventDefault();
      if (window.__shellIpc) {
        window.__shellIpc.then(function (bridge) {
          bridge.call(0, 'plugin:shell|open', JSON.stringify({ path: href }));
        });
      }
    },
    true
  );
})();
