// The page around the program: its screen, its keys, the command line from the address, the
// saved pictures kept in the browser's lasting storage, and the pictures the viewer is given.
(() => {
  const body = document.body;
  const area = document.getElementById('screen-area');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const screenText = document.getElementById('screen-text');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const list = document.getElementById('pictures');
  const folder = '/pictures';

  Module.program = body.dataset.program;
  // "index.html?I50+P12" is the command line "I50 P12".
  Module.arguments = decodeURIComponent(location.search.slice(1).replace(/\+/g, ' '))
    .split(/\s+/).filter(word => word.length > 0);

  // Calls a function of the program with text arguments. The program may be in the middle
  // of a wait: the call runs at once and returns its result (ccall would hand it over only
  // when the wait is over).
  function callProgram(name, texts, numbers = []) {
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
  }

  Module.showScreen = (pixels, width, height, text) => {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    context.putImageData(new ImageData(pixels, width, height), 0, 0);
    if (text !== null) {
      screenText.textContent = text;
    }
    body.dataset.mode = width === 320 ? 'graphics' : 'text';
    // The first picture with anything drawn, for the page's timing records.
    if (width === 320 && !Module.firstDrawn && pixels.some((v, i) => i % 4 !== 3 && v !== 0)) {
      Module.firstDrawn = true;
      performance.mark('first-drawn');
    }
  };

  Module.programEnded = (exitCode, notes) => {
    body.dataset.ended = String(exitCode);
    if (notes) {
      showStatus(notes);
    }
    again.hidden = false;
  };

  function showStatus(text) {
    status.textContent = text;
  }

  again.addEventListener('click', () => location.reload());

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

  canvas.addEventListener('keydown', event => {
    if (event.metaKey || browserKeys.has(event.code)) {
      return;
    }
    event.preventDefault();
    // The character the key types, when it types one (not "Shift", "Dead", "ArrowUp" ...).
    const text = [...event.key].length === 1 ? event.key : '';
    const altGr = event.getModifierState('AltGraph');
    const flags = (event.shiftKey ? 1 : 0) | (event.ctrlKey && !altGr ? 2 : 0) |
      (event.altKey && !altGr ? 4 : 0) | (event.getModifierState('NumLock') ? 8 : 0) |
      (event.repeat ? 16 : 0);
    if (callProgram('webKeyDown', [event.code, text], [flags]) === 1) {
      toggleFullscreen();
    }
    if (Module.wake) {
      Module.wake();
    }
  });
  canvas.addEventListener('keyup', event => {
    if (!event.metaKey && !browserKeys.has(event.code)) {
      event.preventDefault();
    }
  });
  window.addEventListener('load', () => canvas.focus());
  canvas.focus();

  // Types a line into the program as if from the keyboard: Esc first empties the prompt.
  Module.typeLine = line => {
    const first = body.dataset.mode === 'graphics' ? ' ' : '';
    callProgram('webType', [first + '\x1b' + line + '\r']);
    if (Module.wake) {
      Module.wake();
    }
    canvas.focus();
  };

  // ---- saved pictures in the browser's lasting storage ----

  // The folder and the browser's storage are merged, never mirrored: what one side lacks
  // or holds in another version is copied over and nothing is removed, so the pictures that
  // another tab of this site saved meanwhile stay. `populate` copies from the storage.
  function merge(populate, callback) {
    const mount = FS.lookupPath(folder).node.mount;
    IDBFS.getLocalSet(mount, (error, local) => {
      if (error) {
        return callback(error);
      }
      IDBFS.getRemoteSet(mount, (error, remote) => {
        if (error) {
          return callback(error);
        }
        const source = populate ? remote : local;
        const target = populate ? local : remote;
        const entries = {};
        for (const path of Object.keys(target.entries)) {
          if (source.entries[path]) {
            entries[path] = target.entries[path];
          }
        }
        IDBFS.reconcile(source, Object.assign({}, target, {entries}), callback);
      });
    });
  }

  // The other tabs of the site hear of every picture kept, and take it into their folder
  // before they choose their next name.
  const tabs = typeof BroadcastChannel === 'function' ? new BroadcastChannel('pictures') : null;

  // One merge at a time; a request during one is done after it.
  let merging = false;
  const waiting = [];

  function mergeInTurn(populate) {
    waiting.push(populate);
    if (merging) {
      return;
    }
    merging = true;
    const next = () => {
      if (waiting.length === 0) {
        merging = false;
        return;
      }
      const populating = waiting.shift();
      merge(populating, error => {
        if (error) {
          showStatus(populating
            ? 'The saved pictures cannot be read from this browser\'s storage: ' + error
            : 'The saved pictures could not be kept in this browser\'s storage: ' + error);
        } else if (!populating && tabs) {
          tabs.postMessage('kept');
        }
        listPictures();
        next();
      });
    };
    next();
  }

  const persist = () => mergeInTurn(false);
  if (tabs) {
    tabs.onmessage = () => mergeInTurn(true);
  }

  // A saved file takes its name by a rename once it is complete, and a failed save removes
  // what it wrote: after either the folder goes to lasting storage, once the program has
  // given the page back.
  function watchFolder() {
    let pending = false;
    const schedule = path => {
      if (String(path).startsWith(folder) && !pending) {
        pending = true;
        setTimeout(() => {
          pending = false;
          persist();
        }, 0);
      }
    };
    const rename = FS.rename;
    FS.rename = (from, to) => {
      rename(from, to);
      schedule(FS.lookupPath(to).path);
    };
    const unlink = FS.unlink;
    FS.unlink = path => {
      unlink(path);
      schedule(path.startsWith('/') ? path : FS.cwd() + '/' + path);
    };
  }

  function download(name, bytes, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type}));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  function pngOf(base) {
    const at = callProgram('webPicturePng', [base]);
    return at ? HEAPU8.slice(at, at + Module._webPngSize()) : null;
  }

  function fileLink(base, extension, read) {
    const link = document.createElement('a');
    link.href = '#';
    link.textContent = extension;
    link.className = 'download-' + extension;
    link.addEventListener('click', event => {
      event.preventDefault();
      const bytes = read();
      if (bytes) {
        download(base + '.' + extension, bytes,
                 extension === 'png' ? 'image/png' : 'application/octet-stream');
      } else {
        showStatus(base + '.' + extension + ' cannot be made: its pair cannot be read');
      }
    });
    return link;
  }

  function listPictures() {
    const names = FS.readdir(folder);
    const bases = names.filter(name => name.endsWith('.bld')).map(name => name.slice(0, -4))
      .sort((a, b) => a.localeCompare(b, 'en', {numeric: true}));
    list.replaceChildren();
    for (const base of bases) {
      const item = document.createElement('li');
      item.dataset.name = base;
      const title = document.createElement(body.dataset.program === 'viewer' ? 'button' : 'a');
      title.textContent = base;
      title.className = 'picture-name';
      if (body.dataset.program === 'viewer') {
        title.addEventListener('click', () => Module.typeLine(base));
      } else {
        title.href = 'viewer.html?' + encodeURIComponent(base);
      }
      item.append(title, ' ');
      for (const extension of ['bld', 'plt', 'txt']) {
        if (names.includes(base + '.' + extension)) {
          item.append(fileLink(base, extension, () => FS.readFile(folder + '/' + base + '.' + extension)), ' ');
        }
      }
      item.append(fileLink(base, 'png', () => pngOf(base)));
      list.append(item);
    }
  }

  // ---- pictures from the user's own disk (the viewer) ----

  async function openFiles(files) {
    const pairs = new Map();
    for (const file of files) {
      const match = /^(.*)\.(bld|plt)$/i.exec(file.name);
      if (match) {
        const pair = pairs.get(match[1]) || {};
        pair[match[2].toLowerCase()] = new Uint8Array(await file.arrayBuffer());
        pairs.set(match[1], pair);
      }
    }
    for (const base of pairs.keys()) {
      const pair = pairs.get(base);
      if (!pair.bld || !pair.plt) {
        showStatus(base + ': pick both its .bld and its .plt file');
        continue;
      }
      FS.writeFile('/opened/' + base + '.bld', pair.bld);
      FS.writeFile('/opened/' + base + '.plt', pair.plt);
      Module.typeLine('/opened/' + base);
    }
  }

  const picker = document.getElementById('picker');
  if (picker) {
    picker.addEventListener('change', () => openFiles(picker.files));
    document.addEventListener('dragover', event => event.preventDefault());
    document.addEventListener('drop', event => {
      event.preventDefault();
      openFiles(event.dataTransfer.files);
    });
  }

  // ---- start-up: the saved pictures are read before the program starts ----

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    FS.mkdir(folder);
    FS.mkdir('/opened');
    FS.mount(IDBFS, {}, folder);
    addRunDependency('pictures');
    merge(true, error => {
      if (error) {
        showStatus('The saved pictures cannot be read from this browser\'s storage: ' + error);
      }
      watchFolder();
      listPictures();
      removeRunDependency('pictures');
    });
  });
})();
