// The page around the program: its screen and keys, the command line from the address, the
// notes beside the screen, and starting the program, again and again, in the same page.
// The other page scripts (storage, sharing, touch) build on `Module.page`.
(() => {
  const body = document.body;
  const area = document.getElementById('screen-area');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const screenText = document.getElementById('screen-text');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const focusHint = document.getElementById('focus-hint');
  const program = body.dataset.program;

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
      screenText.textContent = text;
    } else if (mode === 'graphics' && body.dataset.mode !== 'graphics') {
      screenText.textContent = pictureWords;
    }
    if (mode !== body.dataset.mode) {
      body.dataset.mode = mode;
      changed();
    }
    // The first picture with anything drawn, for the page's timing records.
    if (width === 320 && !Module.firstDrawn && pixels.some((v, i) => i % 4 !== 3 && v !== 0)) {
      Module.firstDrawn = true;
      performance.mark('first-drawn');
    }
  };
  // Listeners for a change of the screen's mode or of whether the program runs.
  page.onChange = [];
  const changed = () => page.onChange.forEach(listener => listener());

  page.showStatus = text => {
    status.textContent = text;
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
    page.showStatus(notes || '');
    again.hidden = false;
  };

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

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      area.requestFullscreen().catch(() => {});
    }
    canvas.focus();
  }
  canvas.addEventListener('dblclick', toggleFullscreen);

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
  area.addEventListener('click', () => canvas.focus());

  // The hint shows while the program runs without the keys; the text field for a phone's own
  // keyboard counts as having them.
  function updateFocusHint() {
    const active = document.activeElement;
    focusHint.hidden = !page.running || active === canvas || (active && active.id === 'typing');
  }
  document.addEventListener('focusin', updateFocusHint);
  document.addEventListener('focusout', () => setTimeout(updateFocusHint, 0));
  window.addEventListener('load', () => canvas.focus());
  canvas.focus();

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
    canvas.focus();
  };

  // A picture file ('Png' or 'Gif') that render's code makes of a pair: a saved picture's
  // name, or a path of its own.
  const pictureOf = (kind, name) => {
    const at = page.callProgram('webPicture' + kind, [name]);
    return at ? HEAPU8.slice(at, at + Module._webFileSize()) : null;
  };
  page.pngOf = name => pictureOf('Png', name);
  page.gifOf = name => pictureOf('Gif', name);

  // ---- start-up ----

  // The words of the first run; the sharing script may draw a linked picture first.
  page.firstRun = () => Module.arguments;
  Module.onRuntimeInitialized = () => page.startProgram(() => page.firstRun());

  // The site's files are kept for use without the network.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch(() => {});
    });
  }
})();
