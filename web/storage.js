// The saved pictures: the program's folder in the page, kept in the browser's lasting storage
// (IndexedDB) picture by picture once each is whole, and shared with the site's other tabs.
// A lock that every tab of the site takes (Web Locks) covers choosing a kept picture's name
// and keeping it, so that two tabs saving at the same moment keep both pictures.
(() => {
  const page = Module.page;
  const folder = page.folder;
  const list = document.getElementById('pictures');
  // The database and its layout are those of Emscripten's IDBFS, which kept the pictures
  // before, so that they are still found.
  const databaseName = '/pictures';
  const storeName = 'FILE_DATA';
  const version = 21;
  const extensions = ['bld', 'plt', 'txt'];
  const fileMode = 0o100644;

  let database = null;
  const kept = new Set(); // pictures this page knows to be in lasting storage
  const notKept = new Map(); // pictures saved in the page only, and why

  // A save writes under a name like ".tivoln3.bld.42.1.tmp" and renames the file once it
  // is whole.
  const temporary = name => name.startsWith('.') || name.endsWith('.tmp');

  function openDatabase() {
    if (database) {
      return Promise.resolve(database);
    }
    if (typeof indexedDB === 'undefined' || !indexedDB) {
      return Promise.resolve(null);
    }
    return new Promise(resolve => {
      let request;
      try {
        request = indexedDB.open(databaseName, version);
      } catch (error) {
        resolve(null);
        return;
      }
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(storeName)) {
          db.createObjectStore(storeName).createIndex('timestamp', 'timestamp', {unique: false});
          // A new, empty storage (the old one was deleted): none of this page's pictures
          // is in it.
          kept.clear();
        }
      };
      request.onsuccess = () => {
        database = request.result;
        // The storage is being deleted (or cleared with the site's data): let it go, and open
        // it again for the next picture.
        database.onversionchange = () => {
          database.close();
          database = null;
        };
        database.onclose = () => {
          database = null;
        };
        resolve(database);
      };
      request.onerror = event => {
        event.preventDefault();
        resolve(null);
      };
      request.onblocked = () => resolve(null);
    });
  }

  // Runs `work` on the store in one transaction: its result once the transaction is done.
  async function transact(mode, work) {
    for (let attempt = 0; ; attempt++) {
      const db = await openDatabase();
      if (!db) {
        throw new Error('this browser keeps no storage for the site');
      }
      let transaction;
      try {
        transaction = db.transaction(storeName, mode);
      } catch (error) {
        // The connection closed under us: open the storage again, once.
        database = null;
        if (attempt > 0) {
          throw error;
        }
        continue;
      }
      return new Promise((resolve, reject) => {
        const result = work(transaction.objectStore(storeName));
        transaction.oncomplete = () => resolve(result);
        transaction.onerror = event => event.preventDefault();
        transaction.onabort = () => reject(transaction.error || new Error('the storage refused'));
      });
    }
  }

  const keyOf = name => folder + '/' + name;

  // Every kept file by name; temporary files that an interrupted save left are removed.
  function readStore() {
    return transact('readwrite', store => {
      const files = new Map();
      store.openCursor().onsuccess = event => {
        const cursor = event.target.result;
        if (!cursor) {
          return;
        }
        const key = String(cursor.key);
        const name = key.slice(folder.length + 1);
        if (key.startsWith(folder + '/') && cursor.value && cursor.value.contents) {
          if (temporary(name)) {
            cursor.delete();
          } else {
            files.set(name, cursor.value.contents);
          }
        }
        cursor.continue();
      };
      return files;
    });
  }

  const localNames = () => FS.readdir(folder).filter(name => name !== '.' && name !== '..');
  const basesOf = names => new Set(names.filter(name => !temporary(name) &&
    /\.(bld|plt)$/.test(name)).map(name => name.slice(0, -4)));
  const exists = path => FS.analyzePath(path).exists;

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

  // The page's own renames, which the folder's watch does not hear.
  let rename = (from, to) => FS.rename(from, to);

  // Another tab kept a picture under this one's name meanwhile: this one moves to a free
  // name, its render record with it.
  function renameLocal(from, to) {
    for (const extension of extensions) {
      const path = keyOf(from + '.' + extension);
      if (!exists(path)) {
        continue;
      }
      if (extension === 'txt') {
        const record = FS.readFile(path, {encoding: 'utf8'})
          .replace('--palette-file ' + from + '.plt', '--palette-file ' + to + '.plt')
          .replace(new RegExp('--out ' + from + '$', 'm'), '--out ' + to);
        FS.writeFile(keyOf(to + '.txt'), record);
        FS.unlink(path);
      } else {
        rename(path, keyOf(to + '.' + extension));
      }
    }
  }

  function keepPicture(base) {
    return transact('readwrite', store => {
      for (const extension of extensions) {
        const path = keyOf(base + '.' + extension);
        if (exists(path)) {
          store.put({timestamp: new Date(), mode: fileMode, contents: FS.readFile(path)},
                    path);
        }
      }
    });
  }

  function noteNotKept(base, error) {
    notKept.set(base, error);
    page.showStatus(base + ' is saved in this page only and goes when it is closed: ' +
                    (error && error.name === 'QuotaExceededError'
                      ? 'the browser\'s storage for the site is full'
                      : 'the browser\'s storage cannot be used (' + error.message + ')') + '.');
  }

  // Keeps this page's new pictures, takes in the ones other tabs kept and lets go of the
  // ones they deleted: what changed, for the other tabs to hear.
  async function synchronise() {
    let stored;
    try {
      stored = await readStore();
    } catch (error) {
      for (const base of localPictures()) {
        if (!notKept.has(base)) {
          noteNotKept(base, error);
        }
      }
      return false;
    }
    const storedBases = basesOf([...stored.keys()]);
    let changed = false;
    for (let base of localPictures()) {
      if (kept.has(base)) {
        continue;
      }
      if (storedBases.has(base)) {
        const name = freeName(storedBases);
        if (!name) {
          noteNotKept(base, new Error('every name is taken'));
          continue;
        }
        renameLocal(base, name);
        base = name;
      }
      try {
        await keepPicture(base);
        kept.add(base);
        storedBases.add(base);
        if (notKept.delete(base)) {
          page.showStatus('');
        }
        changed = true;
      } catch (error) {
        noteNotKept(base, error);
      }
    }
    const local = new Set(localPictures());
    for (const base of storedBases) {
      if (!local.has(base) && !kept.has(base)) {
        for (const extension of extensions) {
          const contents = stored.get(base + '.' + extension);
          if (contents) {
            FS.writeFile(keyOf(base + '.' + extension), contents);
          }
        }
        kept.add(base);
      }
    }
    for (const base of [...kept]) {
      if (!storedBases.has(base)) {
        removeLocal(base);
        kept.delete(base);
      }
    }
    return changed;
  }

  const tabs = typeof BroadcastChannel === 'function' ? new BroadcastChannel('pictures') : null;

  const locked = work => navigator.locks ? navigator.locks.request('pictures', work) : work();

  // One synchronisation at a time in this page; requests during one make one more after it.
  let running = null;
  let again = false;
  page.synchronise = () => {
    if (running) {
      again = true;
      return running;
    }
    running = locked(synchronise).then(changed => {
      if (changed && tabs) {
        tabs.postMessage('changed');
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
  if (tabs) {
    tabs.onmessage = () => page.synchronise();
  }

  // A saved file takes its own name by a rename once it is whole: then the folder is kept,
  // once the program has given the page back.
  function watchFolder() {
    const original = FS.rename;
    rename = original;
    FS.rename = (from, to) => {
      original(from, to);
      if (FS.lookupPath(to).path.startsWith(folder + '/')) {
        setTimeout(page.synchronise, 0);
      }
    };
  }

  page.deletePicture = base => locked(async () => {
    if (kept.has(base)) {
      await transact('readwrite', store => {
        extensions.forEach(extension => store.delete(keyOf(base + '.' + extension)));
      });
    }
    removeLocal(base);
    kept.delete(base);
    notKept.delete(base);
  }).then(() => tabs && tabs.postMessage('changed'))
    .catch(error => page.showStatus(base + ' cannot be deleted: ' + error.message))
    .then(listPictures);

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

  // The pictures alone, for pairs that are not the page's own saves.
  page.pictureLinks = (base, path) => page.fileLinks(base, path)
    .filter(link => link.className === 'download-png' || link.className === 'download-gif');

  page.fileLinks = (base, path) => page.downloads(base, path).map(download => {
    const extension = download[0];
    const read = download[1];
    const link = document.createElement('a');
    link.href = '#';
    link.textContent = extension;
    link.className = 'download-' + extension;
    link.addEventListener('click', event => {
      event.preventDefault();
      const bytes = read();
      if (bytes) {
        page.download(base + '.' + extension, bytes,
                      madeByRender.has(extension) ? 'image/' + extension
                                                  : 'application/octet-stream');
      } else {
        page.showStatus(base + '.' + extension + ' cannot be made: its pair cannot be read');
      }
    });
    return link;
  });

  function deleteButton(base) {
    const button = document.createElement('button');
    button.textContent = 'Delete';
    button.className = 'delete';
    button.addEventListener('click', () => {
      const sure = document.createElement('button');
      sure.textContent = 'Delete ' + base + ' for good';
      sure.className = 'delete-confirm';
      sure.addEventListener('click', () => page.deletePicture(base));
      const keep = document.createElement('button');
      keep.textContent = 'Keep it';
      keep.className = 'delete-cancel';
      keep.addEventListener('click', listPictures);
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

  function listPictures() {
    const bases = localPictures().sort((a, b) => a.localeCompare(b, 'en', {numeric: true}));
    list.replaceChildren(...bases.map(pictureItem));
  }
  page.listPictures = listPictures;

  // ---- start-up: the saved pictures are read before the program starts ----

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    FS.mkdir(folder);
    FS.mkdir('/opened');
    addRunDependency('pictures');
    openDatabase().then(db => {
      if (!db) {
        page.showStatus('This browser keeps no storage for the site: saved pictures last ' +
                        'only while this page is open.');
        return;
      }
      return page.synchronise();
    }).finally(() => {
      watchFolder();
      listPictures();
      removeRunDependency('pictures');
    });
  });
})();
