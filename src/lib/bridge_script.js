
(function () {
  window.isDesktop = true;

  // The framework's page-side invoke, looked up at every call so the order in
  // which document scripts run does not matter.
  function getInvoke() {
    var internals = window.__SHELL_INTERNALS__;
    if (internals && typeof internals.invoke === 'function') return internals.invoke;
    var shell = window.__SHELL__;
    if (shell && shell.core && typeof shell.core.invoke === 'function') return shell.core.invoke;
    return null;
  }

  // Tries the shell's own command; when it is refused, the framework's window
  // command for "main". The fallback's rejection is left to the page.
  function withFallback(command, args, fallback, fallbackArgs) {
    var invoke = getInvoke();
    if (!invoke) return;
    invoke(command, args).catch(function () {
      invoke(fallback, fallbackArgs);
    });
  }

  function doMinimize() {
    withFallback('minimize_window', undefined, 'plugin:window|minimize', { label: 'main' });
  }

  function doToggleMaximize() {
    withFallback('toggle_maximize_window', undefined, 'plugin:window|toggle_maximize', { label: 'main' });
  }

  function doClose() {
    withFallback('close_window', undefined, 'plugin:window|close', { label: 'main' });
  }

  function doToggleFullscreen() {
    var invoke = getInvoke();
    if (!invoke) return;
    invoke('toggle_fullscreen_window').then(function (state) {
      emitFullscreenState(state === true);
    }, function () {
      invoke('plugin:window|is_fullscreen', { label: 'main' }).then(function (fullscreen) {
        return invoke('plugin:window|set_fullscreen', { label: 'main', fullscreen: !fullscreen });
      }).catch(function () {});
    });
  }

  function doSetFullscreen(state) {
    var fullscreen = state === true;
    withFallback('set_fullscreen_window', { fullscreen: fullscreen }, 'plugin:window|set_fullscreen',
      { label: 'main', fullscreen: fullscreen });
  }

  function doStartDrag() {
    withFallback('start_drag_window', undefined, 'plugin:window|start_dragging', { label: 'main' });
  }

  function emit(name, detail) {
    window.dispatchEvent(new CustomEvent(name, { detail: detail }));
  }

  function emitFullscreenState(state) {
    emit('desktop:fullscreen', state === true);
  }

  window.__DESKTOP_NATIVE__ = {
    emitNetworkStatus: function (status) { emit('desktop:network', status); },
    emitBarcode: function (code) { emit('desktop:barcode', code); },
    emitUpdate: function (payload) { emit('desktop:update', payload); },
    emitFullscreenState: function (state) { emitFullscreenState(state); },
    minimize: function () { doMinimize(); },
    toggleMaximize: function () { doToggleMaximize(); },
    close: function () { doClose(); },
    toggleFullscreen: function () { doToggleFullscreen(); },
    setFullscreen: function (state) { doSetFullscreen(state); },
    startDrag: function () { doStartDrag(); }
  };

  // F11 toggles the real fullscreen before any listener of the page sees it,
  // whatever modifiers are held.
  window.addEventListener('keydown', function (event) {
    if (event.key === 'F11' || event.code === 'F11' || event.keyCode === 122) {
      event.preventDefault();
      event.stopImmediatePropagation();
      doToggleFullscreen();
    }
  }, true);
})();
