// The viewer's pictures: saved ones by name, and pairs from the user's own disk, picked or
// dropped. Each is shown by starting the viewer anew with its name, as `viewer NAME` shows
// one, so that opening a picture never meets a prompt or a key wait halfway.
(() => {
  const page = Module.page;
  if (!page || page.program !== 'viewer') {
    return;
  }
  const opened = document.getElementById('opened');
  let count = 0;
  // The user's own name of each pair the page keeps under a number, and what is wrong with
  // the pairs opened, one line for each damaged file, told by those names.
  const ownName = new Map();
  const damage = [];

  const byOwnNames = text => text.replace(/\/opened\/(\d+)/g,
                                          (path, number) => ownName.get(number) || path);
  // The notes the viewer leaves when it ends tell the damage of the pair it showed last;
  // every damaged pair opened keeps its own line.
  page.ownNames = notes => [...new Set([...damage, ...byOwnNames(notes).split('\n')])]
    .filter(line => line.trim()).join('\n');

  page.showPicture = name => {
    page.showStatus('');
    page.startProgram(() => [name]);
    page.canvas.focus();
  };

  // Each picked pair is kept under a name of the page's own, so that any name a file system
  // gives opens, and listed under the user's own name.
  function addPair(base, pair) {
    const path = '/opened/' + ++count;
    ownName.set(String(count), base);
    FS.writeFile(path + '.bld', pair.bld);
    FS.writeFile(path + '.plt', pair.plt);
    for (const line of UTF8ToString(page.callProgram('webPairDamage', [path])).split('\n')) {
      if (line) {
        damage.push(byOwnNames(line));
      }
    }
    const item = document.createElement('li');
    item.dataset.name = base;
    const title = document.createElement('button');
    title.className = 'picture-name';
    title.textContent = base;
    title.addEventListener('click', () => page.showPicture(path));
    item.append(title, ' ', ...page.pictureLinks(base, path));
    opened.append(item);
    return path;
  }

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
    const missing = [];
    let first = null;
    for (const base of pairs.keys()) {
      const pair = pairs.get(base);
      if (!pair.bld || !pair.plt) {
        missing.push(base + ': pick both its .bld and its .plt file');
        continue;
      }
      const path = addPair(base, pair);
      first = first || path;
    }
    if (first) {
      page.showPicture(first);
    }
    if (missing.length > 0 || damage.length > 0) {
      page.showStatus([missing.join('; '), ...damage].filter(line => line).join('\n'));
    }
  }

  const picker = document.getElementById('picker');
  picker.addEventListener('change', () => openFiles(picker.files));
  document.addEventListener('dragover', event => event.preventDefault());
  document.addEventListener('drop', event => {
    event.preventDefault();
    openFiles(event.dataTransfer.files);
  });
})();
