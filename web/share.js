// Links to saved pictures. A link carries the words of the picture's render record, and the
// palette itself when the record names a palette file, so that the viewer's page draws the
// picture again with render's own code on any machine, with nothing stored:
//   viewer.html#draw=--kind+julia+--c+...&palette=<its 768 bytes in base64url>
(() => {
  const page = Module.page;
  if (!page) {
    return;
  }
  const paletteBytes = 768;
  const paletteHeader = [0xFD, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03];
  const paletteTrailer = [0x1A, 0x32];
  // The options a record holds; a link with any other is not one this site made.
  const recordOptions = new Set(['--kind', '--c', '--window', '--layout', '--step', '--base',
                                 '--iterations', '--filter', '--palette', '--rotation']);

  // The words of a record's command line, as a POSIX shell splits them: blanks between
  // words, single quotes around a word that holds anything else.
  function shellWords(line) {
    const words = [];
    let word = null;
    for (let at = 0; at < line.length; at++) {
      const c = line[at];
      if (c === '\'') {
        const end = line.indexOf('\'', at + 1);
        word = (word || '') + line.slice(at + 1, end < 0 ? line.length : end);
        at = end < 0 ? line.length : end;
      } else if (c === '\\' && at + 1 < line.length) {
        word = (word || '') + line[++at];
      } else if (/\s/.test(c)) {
        if (word !== null) {
          words.push(word);
        }
        word = null;
      } else {
        word = (word || '') + c;
      }
    }
    if (word !== null) {
      words.push(word);
    }
    return words;
  }

  const base64url = bytes => btoa(String.fromCharCode(...bytes))
    .replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  const fromBase64url = text => Uint8Array.from(
    atob(text.replace(/-/g, '+').replace(/_/g, '/')), c => c.charCodeAt(0));

  // The link that draws a saved picture again, or null when it has no record.
  page.shareLink = base => {
    const path = page.folder + '/' + base;
    if (!FS.analyzePath(path + '.txt').exists) {
      return null;
    }
    const words = shellWords(FS.readFile(path + '.txt', {encoding: 'utf8'}));
    const draw = [];
    let palette = null;
    for (let at = 1; at < words.length; at++) {
      if (words[at] === '--out') {
        at++;
      } else if (words[at] === '--palette-file') {
        at++;
        palette = FS.readFile(path + '.plt').slice(paletteHeader.length,
                                                    paletteHeader.length + paletteBytes);
      } else {
        draw.push(words[at]);
      }
    }
    const address = new URLSearchParams({draw: draw.join(' ')});
    if (palette) {
      address.set('palette', base64url(palette));
    }
    return new URL('viewer.html#' + address, location.href).href;
  };

  page.shareButton = base => {
    const link = page.shareLink(base);
    if (!link) {
      return null;
    }
    const button = document.createElement('button');
    button.textContent = 'Copy link';
    button.className = 'share-link';
    button.dataset.href = link;
    button.addEventListener('click', () => {
      const told = () => page.showStatus('The link to ' + base + ' is copied.', base);
      const shown = () => page.showStatus('The link to ' + base + ': ' + link, base);
      if (navigator.clipboard) {
        navigator.clipboard.writeText(link).then(told, shown);
      } else {
        shown();
      }
    });
    return button;
  };

  // ---- the viewer's side: a linked picture ----

  const linkedPair = '/opened/linked';
  const linkedPalette = '/opened/linked-palette.plt';

  // Draws the linked picture into the page's own pair: true when it is there to show.
  function drawLinked(address) {
    const words = (address.get('draw') || '').split(' ').filter(word => word.length > 0);
    const foreign = words.find(word => word.startsWith('--') && !recordOptions.has(word));
    if (words.length === 0 || foreign) {
      page.showStatus('This link does not describe a picture' +
                      (foreign ? ': it holds ' + foreign : '') + '.');
      return false;
    }
    if (address.has('palette')) {
      let palette;
      try {
        palette = fromBase64url(address.get('palette'));
      } catch (error) {
        palette = [];
      }
      if (palette.length !== paletteBytes) {
        page.showStatus('This link\'s palette is damaged: it must hold 768 bytes.');
        return false;
      }
      FS.writeFile(linkedPalette, Uint8Array.from([...paletteHeader, ...palette,
                                                   ...paletteTrailer]));
      words.push('--palette-file', linkedPalette);
    }
    words.push('--out', linkedPair);
    const problem = page.callProgram('webRender', [words.join('\n')]);
    const message = UTF8ToString(problem);
    if (message) {
      page.showStatus('This link\'s picture cannot be drawn: ' + message.trim());
      return false;
    }
    return true;
  }

  function linkedItem() {
    const item = document.createElement('li');
    item.dataset.name = 'linked';
    const title = document.createElement('button');
    title.className = 'picture-name';
    title.textContent = 'The linked picture';
    title.addEventListener('click', () => page.showPicture(linkedPair));
    item.append(title, ' ', ...page.pictureLinks('picture', linkedPair));
    document.getElementById('opened').prepend(item);
  }

  // The link's picture is the viewer's first, named as the page names it; what it was asked
  // before it stays in the address.
  function linkedRun() {
    const address = new URLSearchParams(location.hash.slice(1));
    if (address.has('draw') && drawLinked(address)) {
      document.querySelectorAll('#opened li[data-name="linked"]').forEach(item => item.remove());
      linkedItem();
      return [linkedPair];
    }
    return Module.arguments;
  }

  if (page.program === 'viewer') {
    page.firstRun = linkedRun;
    window.addEventListener('hashchange', () => page.startProgram(linkedRun));
  }
})();
