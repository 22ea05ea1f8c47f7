// The saved pictures in the page: the program's folder, which holds what the lasting storage
// holds and the pictures it could not keep; each new save kept as it is made; and the list
// below the screen, with each picture's files to download, its link and its deletion.
(() => {
  const page = Module.page;
  if (!page) {
    return;
  }
  const storage = page.storage;
  const folder = page.folder;
  const list = document.getElementById('pictures');
  const storageNote = document.getElementById('storage-note');
  // The page comes with the note for storage that may be cleared, the usual case.
  const mayBeCleared = storageNote ? storageNote.textContent : '';
  const extensions = ['bld', 'plt', 'txt'];

  // Pictures saved in this page that the storage does not hold yet; a picture the storage
  // refused stays here, with why, and is tried again at the next save.
  const unsaved = new Set();
  const notKept = new Map();
  let keptOne = false;

  const keyOf = name => folder + '/' + name;
  const exists = path => FS.analyzePath(path).exists;
  const localNames = () => FS.readdir(folder).filter(name => name !== '.' && name !== '..');
  const basesOf = names => new Set(names.filter(name => !storage.temporary(name) &&
    /\.(bld|plt)$/.test(name)).map(name => name.slice(0, -4)));

  // Whole pictures only: both files of the pair.
  function localPictures() {
    const names = localNames();
    return [...basesOf(names)].filter(base => names.includes(base + '.bld') &&
                                              names.includes(base + '.plt'));
  }

  function removeLocal(base) {
    for (const extension of extensions) {
      if (exists(keyOf(base + '.' + extension))) {
        FS.unlink(keyOf(base + '.' + extension));
      }
    }
  }

  const filesOf = base => extensions.filter(e => exists(keyOf(base + '.' + e)))
    .map(e => [base + '.' + e, FS.readFile(keyOf(base + '.' + e))]);

  // A name that neither the storage nor this page uses, among the ones the generator gives.
  function freeName(taken) {
    for (let number = 0; number < 100; number++) {
      const name = 'tivoln' + number;
      if (!taken.has(name) && !extensions.some(e => exists(keyOf(name + '.' + e)))) {
        return name;
      }
    }
    return null;
  }

  // Another tab kept a picture under this one's name meanwhile: this one moves to a free
  // name, its render record with it.
  function renameLocal(from, to) {
    for (const extension of extensions) {
      const path = keyOf(from + '.' + extension);
      if (!exists(path)) {
        continue;
      }
      let contents = FS.readFile(path);
      if (extension === 'txt') {
        contents = new TextDecoder().decode(contents)
          .replace('--palette-file ' + from + '.plt', '--palette-file ' + to + '.plt')
          .replace(new RegExp('--out ' + from + '$', 'm'), '--out ' + to);
      }
      FS.writeFile(keyOf(to + '.' + extension), contents);
      FS.unlink(path);
    }
  }

  function noteNotKept(base, error) {
    notKept.set(base, error);
    page.showStatus(base + ' is saved in this page only and goes when it is closed: ' +
                    (error && error.name === 'QuotaExceededError'
                      ? 'the browser\'s storage for the site is full'
                      : 'the browser\'s storage cannot be used (' + error.message + ')') + '.',
                    base);
  }

  // Keeps this page's new pictures, and makes the folder hold what the storage holds: the
  // pictures other tabs kept come in, the ones deleted or cleared from the storage go. What
  // changed, for the other tabs to hear.
  async function synchronise() {
    let stored;
    try {
      stored = await storage.read();
    } catch (error) {
      unsaved.forEach(base => noteNotKept(base, error));
      return false;
    }
    const storedBases = basesOf([...stored.keys()]);
    const local = new Set(localPictures());
    let changed = false;
    for (const saved of [...unsaved]) {
      let base = saved;
      if (!local.has(base)) {
        unsaved.delete(base);
        continue;
      }
      if (storedBases.has(base)) {
        const name = freeName(storedBases);
        if (!name) {
          noteNotKept(base, new Error('every name is taken'));
          continue;
        }
        renameLocal(base, name);
        unsaved.delete(base);
        local.delete(base);
        page.forget(base);
        base = name;
        local.add(base);
      }
      try {
        await storage.keep(filesOf(base));
      } catch (error) {
        unsaved.add(base);
        noteNotKept(base, error);
        continue;
      }
      unsaved.delete(base);
      storedBases.add(base);
      if (notKept.delete(base)) {
        page.forget(base);
      }
      page.showNote(base + ' is saved.', base);
      changed = true;
      if (!keptOne) {
        keptOne = true;
        askToLast();
      }
    }
    for (const base of local) {
      if (!storedBases.has(base) && !unsaved.has(base)) {
        removeLocal(base);
        page.forget(base);
      }
    }
    for (const base of storedBases) {
      if (!local.has(base)) {
        for (const extension of extensions) {
          const contents = stored.get(base + '.' + extension);
          if (contents) {
            FS.writeFile(keyOf(base + '.' + extension), contents);
          }
        }
      }
    }
    return changed;
  }

  // One synchronisation at a time in this page; requests during one make one more after it.
  let running = null;
  let again = false;
  page.synchronise = () => {
    if (running) {
      again = true;
      return running;
    }
    running = storage.locked(synchronise).then(changed => {
      if (changed) {
        storage.tell();
      }
    }).catch(error => page.showStatus('The saved pictures: ' + error.message))
      .then(() => {
        running = null;
        listPictures();
        if (again) {
          again = false;
          return page.synchronise();
        }
      });
    return running;
  };
  storage.heard = () => page.synchronise();

  // A save puts each file in place under its own name, by a rename in the folder, once it is
  // whole, all of them before the program gives the page back: the picture is kept then. The
  // folder's own rename says so.
  let keepSoon = null;
  function pictureSaved(name) {
    if (!storage.temporary(name) && /\.(bld|plt|txt)$/.test(name)) {
      unsaved.add(name.slice(0, -4));
      if (!keepSoon) {
        keepSoon = setTimeout(() => {
          keepSoon = null;
          page.synchronise();
        }, 0);
      }
    }
  }

  function tellSaves() {
    const node = FS.lookupPath(folder).node;
    const operations = node.node_ops;
    node.node_ops = Object.assign({}, operations, {
      rename(file, into, name) {
        operations.rename(file, into, name);
        if (into === node) {
          pictureSaved(name);
        }
      },
    });
  }

  page.deletePicture = base => storage.locked(async () => {
    if (!unsaved.has(base)) {
      await storage.remove(extensions.map(extension => base + '.' + extension));
    }
    removeLocal(base);
    unsaved.delete(base);
    notKept.delete(base);
    page.forget(base);
  }).then(() => storage.tell())
    .catch(error => page.showStatus(base + ' cannot be deleted: ' + error.message, base))
    .then(listPictures);

  // ---- whether the pictures last ----

  // The browser may clear the site's storage when it runs short of room, and a private
  // window's goes when it closes, unless the site's storage is made to last.
  function tellWhetherTheyLast() {
    const storageApi = navigator.storage;
    if (!storageNote || !storageApi || !storageApi.persisted) {
      return;
    }
    storageApi.persisted().then(lasting => {
      storageNote.textContent = lasting
        ? 'Saved pictures stay in this browser until you delete them.'
        : mayBeCleared;
    }).catch(() => {});
  }

  function askToLast() {
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(tellWhetherTheyLast, () => {});
    }
  }

  // ---- the list ----

  // The pictures that render's code makes of a pair, beside the pair's own files.
  const madeByRender = new Set(['png', 'gif']);

  // The files a saved picture offers for download, one row each.
  page.downloads = (base, path) => [
    ['bld', () => readIf(path + '.bld')],
    ['plt', () => readIf(path + '.plt')],
    ['txt', () => readIf(path + '.txt')],
    ['png', () => page.pngOf(path)],
    ['gif', () => page.gifOf(path)],
  ].filter(download => madeByRender.has(download[0]) || exists(path + '.' + download[0]));

  const readIf = path => exists(path) ? FS.readFile(path) : null;

  // Words that say which picture a control is for, to those who hear the page.
  page.which = words => {
    const span = document.createElement('span');
    span.className = 'for-screen-readers';
    span.textContent = words;
    return span;
  };

  // The pictures alone, for pairs that are not the page's own saves.
  page.pictureLinks = (base, path) => page.fileLinks(base, path)
    .filter(link => link.className === 'download-png' || link.className === 'download-gif');

  page.fileLinks = (base, path) => page.downloads(base, path).map(download => {
    const extension = download[0];
    const read = download[1];
    const link = document.createElement('a');
    link.href = '#';
    link.append(extension, page.which(' of ' + base));
    link.className = 'download-' + extension;
    link.addEventListener('click', event => {
      event.preventDefault();
      Promise.resolve(read()).then(bytes => {
        if (bytes) {
          page.download(base + '.' + extension, bytes,
                        madeByRender.has(extension) ? 'image/' + extension
                                                    : 'application/octet-stream');
        } else {
          page.showStatus(base + '.' + extension + ' cannot be made: its pair cannot be read',
                          base);
        }
      });
    });
    return link;
  });

  function deleteButton(base) {
    const button = document.createElement('button');
    button.append('Delete', page.which(' ' + base));
    button.className = 'delete';
    button.addEventListener('click', () => {
      const sure = document.createElement('button');
      sure.textContent = 'Delete ' + base + ' for good';
      sure.className = 'delete-confirm';
      sure.addEventListener('click', () => page.deletePicture(base));
      const keep = document.createElement('button');
      keep.append('Keep it', page.which(' (' + base + ')'));
      keep.className = 'delete-cancel';
      keep.addEventListener('click', () => listPictures(true));
      button.replaceWith(sure, ' ', keep);
      keep.focus();
    });
    return button;
  }

  function pictureItem(base) {
    const item = document.createElement('li');
    item.dataset.name = base;
    const viewer = page.program === 'viewer';
    const title = document.createElement(viewer ? 'button' : 'a');
    title.textContent = base;
    title.className = 'picture-name';
    if (viewer) {
      title.addEventListener('click', () => page.showPicture(base));
    } else {
      title.href = 'viewer.html?' + encodeURIComponent(base);
    }
    item.append(title, ' ');
    for (const link of page.fileLinks(base, keyOf(base))) {
      item.append(link, ' ');
    }
    const share = page.shareButton && page.shareButton(base);
    if (share) {
      item.append(share, ' ');
    }
    item.append(deleteButton(base));
    if (notKept.has(base)) {
      item.append(' (in this page only)');
    }
    return item;
  }

  // The list is made anew only when its pictures change, so that a confirmation or the
  // focus in it stays while the tabs keep one another up to date.
  let listed = null;
  function listPictures(again) {
    const bases = localPictures().sort((a, b) => a.localeCompare(b, 'en', {numeric: true}));
    const now = JSON.stringify([bases, [...notKept.keys()]]);
    if (now !== listed || again === true) {
      listed = now;
      list.replaceChildren(...bases.map(pictureItem));
    }
  }
  page.listPictures = () => listPictures(true);

  // ---- start-up: the saved pictures are read before the program starts ----

  // The storage opens while the module is fetched and compiled.
  const opening = storage.available();
  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    FS.mkdir(folder);
    FS.mkdir('/opened');
    tellSaves();
    addRunDependency('pictures');
    opening.then(available => {
      if (!available) {
        page.showStatus('This browser keeps no storage for the site: saved pictures last ' +
                        'only while this page is open.');
        return;
      }
      tellWhetherTheyLast();
      return page.synchronise();
    }).finally(() => {
      listPictures();
      removeRunDependency('pictures');
    });
  });
})();
