// The pictures' lasting storage in the browser (IndexedDB), and the lock that every tab of the
// site takes (Web Locks) around choosing a kept picture's name and keeping it, so that two tabs
// saving at the same moment keep both pictures. A picture is kept whole or not at all: its
// files go into the storage in one transaction, which any failed request ends with nothing
// written.
(() => {
  const page = Module.page;
  if (!page) {
    return;
  }
  const folder = page.folder;
  // The database and its layout are those of Emscripten's IDBFS, which kept the pictures
  // before, so that they are still found.
  const databaseName = '/pictures';
  const storeName = 'FILE_DATA';
  const version = 21;
  const fileMode = 0o100644;

  let database = null;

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

  // Runs `work` on the store in one transaction: its result once the transaction is done. A
  // request that fails, or `work` itself failing, aborts the transaction, so that nothing of
  // it is written.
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
        transaction.onabort = () => reject(transaction.error || new Error('the storage refused'));
        let result;
        try {
          result = work(transaction.objectStore(storeName));
        } catch (error) {
          transaction.abort();
          reject(error);
          return;
        }
        transaction.oncomplete = () => resolve(result);
      });
    }
  }

  const keyOf = name => folder + '/' + name;
  // A save writes under a name like ".tivoln3.bld.42.1.tmp" and renames the file once it
  // is whole.
  const temporary = name => name.startsWith('.') || name.endsWith('.tmp');

  const tabs = typeof BroadcastChannel === 'function' ? new BroadcastChannel('pictures') : null;

  page.storage = {
    temporary,

    // Whether the browser gives the site a storage at all.
    available: () => openDatabase().then(db => db !== null),

    // Every kept file by name; temporary files that an interrupted save left are removed.
    read: () => transact('readwrite', store => {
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
    }),

    // Keeps a picture's files ([name, bytes] each) together.
    keep: files => transact('readwrite', store => {
      files.forEach(file => store.put({timestamp: new Date(), mode: fileMode, contents: file[1]},
                                      keyOf(file[0])));
    }),

    remove: names => transact('readwrite', store => {
      names.forEach(name => store.delete(keyOf(name)));
    }),

    // Runs `work` while this tab holds the site's lock on the pictures.
    locked: work => navigator.locks ? navigator.locks.request('pictures', work) : work(),

    // Tells the site's other tabs that the pictures changed; `heard` is called when another
    // tab tells this one.
    tell: () => tabs && tabs.postMessage('changed'),
    set heard(listener) {
      if (tabs) {
        tabs.onmessage = listener;
      }
    },
  };
})();
