// The module in a Web Worker of the page: it makes the PNG and GIF pictures of pairs that the
// page sends, with render's own code, away from the page's thread. It starts from the module
// that the page compiled, and runs no program.
(() => {
  if (typeof document !== 'undefined') {
    return;
  }
  Module.noInitialRun = true;
  let giveModule;
  const compiled = new Promise(resolve => {
    giveModule = resolve;
  });
  let started;
  const ready = new Promise(resolve => {
    started = resolve;
  });
  Module.instantiateWasm = (imports, receive) => {
    compiled.then(module => WebAssembly.instantiate(module, imports)
      .then(instance => receive(instance, module)));
    return {};
  };
  Module.onRuntimeInitialized = () => started();

  // Each request is a pair's two files and the kind of picture ('Png' or 'Gif'); the answer
  // is its bytes, or null when render's code cannot read the pair.
  const pair = '/pair';
  self.onmessage = event => {
    const request = event.data;
    if (request.module) {
      giveModule(request.module);
      return;
    }
    ready.then(() => {
      FS.writeFile(pair + '.bld', request.bld);
      FS.writeFile(pair + '.plt', request.plt);
      const size = lengthBytesUTF8(pair) + 1;
      const name = _malloc(size);
      stringToUTF8(pair, name, size);
      const at = Module['_webPicture' + request.kind](name);
      _free(name);
      const bytes = at ? HEAPU8.slice(at, at + Module._webFileSize()) : null;
      self.postMessage({id: request.id, bytes}, bytes ? [bytes.buffer] : []);
    });
  };
})();
