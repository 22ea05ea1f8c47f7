// The page around the program: its screen and keys, the command line from the address, the
// notes beside the screen, and starting the program, again and again, in the same page.
// The other page scripts (storage, pictures, sharing, touch) build on `Module.page`; in the
// worker that makes pictures there is no page.
(() => {
  if (typeof document === 'undefined') {
    return;
  }
  const body = document.body;
  const area = document.getElementById('screen-area');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const screenText = document.getElementById('screen-text');
  const status = document.getElementById('status');
  const note = document.getElementById('note');
  const screenNews = document.getElementById('screen-news');
  const again = document.getElementById('again');
  const focusHint = document.getElementById('focus-hint');
  const program = body.dataset.program;

  const stage = document.getElementById('stage');
  const page = Module.page = {program, canvas, folder: '/pictures', running: false};
  Module.program = program;
  // The program is started by the page, once the saved pictures are read, and again after it
  // ends, without loading anything anew.
  Module.noInitialRun = true;

  // "index.html?I50+P12" is the command line "I50 P12". A word whose percent signs do not
  // decode is taken as it was typed.
  page.addressWords = search => search.split(/[\s+]+/).flatMap(word => {
    try {
      return decodeURIComponent(word).split(/\s+/);
    } catch (error) {
      return [word];
    }
  }).filter(word => word.length > 0);
  Module.arguments = page.addressWords(location.search.slice(1));

  // Calls a function of the program with text arguments. The program may be in the middle
  // of a wait: the call runs at once and returns its result (ccall would hand it over only
  // when the wait is over).
  page.callProgram = (name, texts, numbers = []) => {
    const pointers = texts.map(text => {
      const size = lengthBytesUTF8(text) + 1;
      const at = _malloc(size);
      stringToUTF8(text, at, size);
      return at;
    });
    try {
      return Module['_' + name](...pointers, ...numbers);
    } finally {
      pointers.forEach(at => _free(at));
    }
  };

  const wake = () => {
    if (Module.wake) {
      Module.wake();
    }
  };

  // What the screen-reader mirror says while a picture is up, in place of the last text
  // screen's words.
  const pictureWords = program === 'viewer'
    ? 'A picture is shown. Any key goes on; Esc ends.'
    : 'Patterns are drawn. H shows the help.';

  Module.showScreen = (pixels, width, height, text) => {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    context.putImageData(new ImageData(pixels, width, height), 0, 0);
    const mode = width === 320 ? 'graphics' : 'text';
    if (text !== null) {
      tell(text);
    } else if (mode !== body.dataset.mode) {
      // A text screen that shows no words yet, or a picture.
      tell(mode === 'graphics' ? pictureWords : '');
    }
    if (mode !== body.dataset.mode) {
      body.dataset.mode = mode;
      fit();
      changed();
    }
    // The first picture with anything drawn, for the page's timing records.
    if (width === 320 && !Module.firstDrawn && anythingDrawn(pixels)) {
      Module.firstDrawn = true;
      performance.mark('first-drawn');
      keepOffline();
    }
  };
  // Whether any pixel is other than opaque black: a plain loop over whole pixels, since the
  // screen is shown up to 60 times a second until the first pattern shows.
  function anythingDrawn(pixels) {
    const words = new Uint32Array(pixels.buffer, pixels.byteOffset, pixels.length / 4);
    for (let i = 0; i < words.length; i++) {
      if (words[i] !== 0xFF000000) { // red, green, blue 0, alpha 255 (the bytes little-endian)
        return true;
      }
    }
    return false;
  }

  // The screen's words in the mirror, and in the live region only the lines that changed (a
  // typed answer's line), so that a screen reader does not read the whole screen again at
  // each key.
  function tell(words) {
    const before = screenText.textContent.split('\n');
    screenText.textContent = words;
    const news = words.split('\n').filter((line, at) => line.trim() && line !== before[at]);
    if (news.length > 0) {
      screenNews.textContent = news.join('\n');
    }
  }

  // Listeners for a change of the screen's mode or of whether the program runs.
  page.onChange = [];
  const changed = () => page.onChange.forEach(listener => listener());

  // The notes beside the screen: `status` for what went wrong, `note` for what went well (a
  // picture saved). Each may be about a picture, and goes when the picture does.
  const show = (element, text, about) => {
    element.textContent = text;
    element.dataset.about = about === undefined || !text ? '' : about;
  };
  page.showStatus = (text, about) => show(status, text, about);
  page.showNote = (text, about) => show(note, text, about);
  page.forget = about => {
    for (const element of [status, note]) {
      if (element.textContent && element.dataset.about === about) {
        show(element, '');
      }
    }
  };

  // ---- running the program ----

  let next = null; // what the next run needs, once the running one has given the page back

  // Starts the program with the words `prepare()` gives; a running program is ended first,
  // with nothing shown, so that opening a picture or starting again never ends in a banner.
  page.startProgram = prepare => {
    if (page.running) {
      next = prepare;
      Module._webEndProgram();
      wake();
      return;
    }
    const words = prepare();
    delete body.dataset.ended;
    again.hidden = true;
    page.running = true;
    updateFocusHint();
    changed();
    Module.callMain(words);
  };

  Module.programEnded = (exitCode, notes) => {
    body.dataset.ended = String(exitCode);
    page.showStatus(page.ownNames(notes || ''));
    again.hidden = false;
    if (body.dataset.mode === 'graphics' || !screenText.textContent.trim()) {
      tell('The ' + program + ' has ended. Start again starts it anew.');
    }
  };
  // The program's notes name the files that the page gives it; the viewer's script tells
  // them by the user's own names.
  page.ownNames = notes => notes;

  Module.programReturned = () => {
    page.running = false;
    updateFocusHint();
    changed();
    if (next) {
      const prepare = next;
      next = null;
      setTimeout(() => page.startProgram(prepare), 0);
    }
  };

  again.addEventListener('click', () => {
    page.showStatus('');
    window.scrollTo(0, 0);
    page.startProgram(() => page.firstRun());
    canvas.focus();
  });

  // ---- full screen ----

  // The screen with its notes and keys: on a touch screen the key bar stays in sight.
  page.toggleFullscreen = () => {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      stage.requestFullscreen().catch(() => {});
    }
    canvas.focus({preventScroll: true});
  };
  const toggleFullscreen = page.toggleFullscreen;
  // A double tap is the touch script's to answer; the double-click that follows it is not.
  let lastPointer = 'mouse';
  canvas.addEventListener('pointerdown', event => {
    lastPointer = event.pointerType;
  });
  canvas.addEventListener('dblclick', () => {
    if (lastPointer !== 'touch') {
      toggleFullscreen();
    }
  });

  // ---- keys ----

  // Keys that stay with the browser: reloading, its own full screen and its tools.
  const browserKeys = new Set(['F5', 'F11', 'F12']);

  // One key to the program, as the keyboard gives it: its place (KeyboardEvent.code), the
  // character it types ('' for none) and the modifier flags. Every key of the page, typed or
  // tapped, comes this way.
  page.sendKey = (code, text, flags = 0) => {
    if (!page.running) {
      return;
    }
    page.lastKey = code;
    if (page.callProgram('webKeyDown', [code, text], [flags]) === 1) {
      toggleFullscreen();
    }
    wake();
  };

  // Characters as typed, with Esc and Enter, into the keyboard buffer as it has room.
  page.typeText = text => {
    if (page.running) {
      page.callProgram('webType', [text]);
      wake();
    }
  };

  canvas.addEventListener('keydown', event => {
    if (waitingToStart && (event.key === 'Enter' || event.key === ' ')) {
      event.preventDefault();
      startDrawing();
      return;
    }
    // Shift+Tab leaves the screen, so that the keyboard always has a way out; Tab itself is a
    // key of the program while it runs.
    if (!page.running || event.metaKey || browserKeys.has(event.code) ||
        (event.key === 'Tab' && event.shiftKey)) {
      return;
    }
    event.preventDefault();
    // The character the key types, when it types one (not "Shift", "Dead", "ArrowUp" ...).
    const text = [...event.key].length === 1 ? event.key : '';
    const altGr = event.getModifierState('AltGraph');
    const flags = (event.shiftKey ? 1 : 0) | (event.ctrlKey && !altGr ? 2 : 0) |
      (event.altKey && !altGr ? 4 : 0) | (event.getModifierState('NumLock') ? 8 : 0) |
      (event.repeat ? 16 : 0);
    page.sendKey(event.code, text, flags);
  });
  canvas.addEventListener('keyup', event => {
    if (page.running && !event.metaKey && !browserKeys.has(event.code)) {
      event.preventDefault();
    }
  });

  // A click anywhere on the screen's area gives the keys to the program.
  area.addEventListener('click', () => canvas.focus({preventScroll: true}));

  // The hint shows while the program runs without the keys; the text field for a phone's own
  // keyboard counts as having them.
  function updateFocusHint() {
    const active = document.activeElement;
    focusHint.hidden = !page.running || active === canvas || (active && active.id === 'typing');
  }
  document.addEventListener('focusin', updateFocusHint);
  document.addEventListener('focusout', () => setTimeout(updateFocusHint, 0));
  window.addEventListener('load', () => canvas.focus({preventScroll: true}));

  // ---- downloads ----

  // Saves bytes as a file of the user's; the keys go back to the screen afterwards.
  page.download = (name, bytes, type) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type}));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    // The keys go back to the screen where the visitor is: the page does not move.
    canvas.focus({preventScroll: true});
  };

  // A picture file ('Png' or 'Gif') that render's code makes of a pair (its path without the
  // extension), made in a worker of its own: a GIF takes seconds, and the page draws and takes
  // keys meanwhile. A promise of the bytes, or of null when the pair cannot be read.
  let worker = null;
  const waiting = new Map();
  let requests = 0;
  const pictureOf = (kind, path) => {
    const read = extension => FS.analyzePath(path + '.' + extension).exists
      ? FS.readFile(path + '.' + extension) : null;
    const bld = read('bld');
    const plt = read('plt');
    if (!bld || !plt) {
      return Promise.resolve(null);
    }
    if (!worker) {
      worker = new Worker('kaleidoscope.js');
      worker.postMessage({module: page.compiled});
      worker.onmessage = event => {
        waiting.get(event.data.id)(event.data.bytes);
        waiting.delete(event.data.id);
      };
    }
    const id = ++requests;
    worker.postMessage({id, kind, bld, plt}, [bld.buffer, plt.buffer]);
    return new Promise(resolve => waiting.set(id, resolve));
  };
  page.pngOf = path => pictureOf('Png', path);
  page.gifOf = path => pictureOf('Gif', path);

  // The module as compiled for the page, for the worker to start from without fetching or
  // compiling it again. It is fetched once the page has shown its first frame, so that its
  // bytes do not hold back the page's own on a slow connection.
  Module.instantiateWasm = (imports, receive) => {
    const file = 'kaleidoscope.wasm';
    const fetched = () => fetch(file, {credentials: 'same-origin'});
    afterFirstFrame(() => WebAssembly.instantiateStreaming(fetched(), imports)
      .catch(() => fetched().then(response => response.arrayBuffer())
        .then(bytes => WebAssembly.instantiate(bytes, imports)))
      .then(result => {
        page.compiled = result.module;
        receive(result.instance, result.module);
      }));
    return {};
  };
  // The first frame is on the screen once the next one begins; a hidden page shows none.
  function afterFirstFrame(start) {
    if (document.visibilityState === 'hidden') {
      start();
    } else {
      requestAnimationFrame(() => requestAnimationFrame(start));
    }
  }

  // ---- the screen's size ----

  // The style sheet sizes the screen (whole multiples of its pixels where there is room, else
  // the 4:3 box) from the device's pixels to a CSS pixel, which it knows for the usual ratios;
  // the page gives it the exact one. A text screen shown smaller than its own pixels is
  // smoothed, since dropping whole columns of its glyphs makes them unreadable; the size
  // comes from the observer, so that nothing asks for a layout in between.
  let shownWidth = 0;
  function fit() {
    document.documentElement.style.setProperty('--dpr', String(devicePixelRatio || 1));
    const shown = shownWidth * (devicePixelRatio || 1);
    body.classList.toggle('smooth', canvas.width !== 320 && shown < canvas.width - 0.5);
  }
  if (typeof ResizeObserver === 'function') {
    new ResizeObserver(entries => {
      shownWidth = entries[entries.length - 1].contentRect.width;
      fit();
    }).observe(canvas);
  }
  window.addEventListener('resize', fit);
  fit();

  // ---- start-up ----

  // The words of the first run; the sharing script may draw a linked picture first.
  page.firstRun = () => Module.arguments;

  // Where less motion is asked for, the patterns are drawn only once the visitor starts them.
  const calm = document.getElementById('calm');
  let waitingToStart = false;
  function startDrawing() {
    waitingToStart = false;
    calm.hidden = true;
    page.startProgram(() => page.firstRun());
    canvas.focus({preventScroll: true});
  }
  document.getElementById('start').addEventListener('click', startDrawing);

  Module.onRuntimeInitialized = () => {
    if (program !== 'generator') {
      keepOffline();
    }
    if (program === 'generator' && matchMedia('(prefers-reduced-motion: reduce)').matches) {
      keepOffline();
      waitingToStart = true;
      calm.hidden = false;
      return;
    }
    // In a task of its own, apart from reading the saved pictures, so that neither holds the
    // page long.
    setTimeout(() => page.startProgram(() => page.firstRun()), 0);
  };

  // The site's files are kept for use without the network once the page has them all, so
  // that the service worker finds them in the browser's cache rather than fetching them again,
  // and once the generator has drawn, so that keeping them does not delay its first picture.
  let kept = false;
  function keepOffline() {
    if (kept || !('serviceWorker' in navigator) || location.protocol === 'file:') {
      return;
    }
    kept = true;
    const register = () => navigator.serviceWorker.register('sw.js').catch(() => {});
    if (document.readyState === 'complete') {
      register();
    } else {
      window.addEventListener('load', register);
    }
  }
})();
