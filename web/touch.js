// The keys on the page: a short list beside the screen for a first visit, and for touch a bar
// of buttons that send the program's keys as the keyboard sends them, a tap on the picture
// as Space, and a text field that brings up the phone's own keyboard for the text screens.
(() => {
  const page = Module.page;
  if (!page) {
    return;
  }
  const body = document.body;
  const bar = document.getElementById('key-bar');
  const keyList = document.querySelector('#key-list ul');
  const typing = document.getElementById('typing');

  // Each key as DOM KeyboardEvent.key names it, the key's place, its character, its label on
  // the keyboard and what it does.
  const key = (name, code, text, label, words, flags = 0) =>
    ({name, code, text, label, words, flags});
  const letter = (c, words) => key(c, 'Key' + c.toUpperCase(), c, c.toUpperCase(), words);
  const escape = words => key('Escape', 'Escape', '', 'Esc', words);
  const keys = page.program === 'viewer' ? [
    key(' ', 'Space', ' ', 'Space', 'next picture'),
    key('Enter', 'Enter', '', 'Enter', 'open the name'),
    escape('end'),
  ] : [
    key(' ', 'Space', ' ', 'Space', 'pause'),
    letter('r', 'turn the colours (paused)'),
    letter('s', 'save'),
    letter('h', 'help'),
    letter('p', 'palette'),
    letter('a', 'auto palette'),
    letter('j', 'Julia'),
    letter('m', 'Mandel'),
    letter('w', 'filter'),
    letter('f', 'detail'),
    key('+', 'Equal', '+', '+', 'faster', 1),
    key('-', 'Minus', '-', '\u2212', 'slower'),
    letter('c', 'colour menu'),
    letter('i', 'iterations'),
    letter('o', 'options'),
    escape('end'),
  ];

  // The keys that open a screen asking for an answer: the phone's keyboard comes up with
  // them, since a page may open it only in answer to a tap.
  const asking = new Set(page.program === 'viewer' ? [' ', 'Enter'] : ['c', 'i', 'o', 'p']);
  // Whether the text screen asks for an answer: every one of the viewer's does; the
  // generator's menus do, its help does not.
  const promptKeys = new Set(['KeyC', 'KeyI', 'KeyO', 'KeyP', 'Tab']);
  let atPrompt = false;
  page.onChange.push(() => {
    atPrompt = body.dataset.mode === 'text' &&
      (page.program === 'viewer' || promptKeys.has(page.lastKey));
  });

  for (const k of keys) {
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.key = k.name;
    // The words where the bar has room, the key's own label where it has little.
    const words = document.createElement('span');
    words.className = 'words';
    words.textContent = k.words;
    const label = document.createElement('span');
    label.className = 'label';
    label.textContent = k.label;
    label.setAttribute('aria-hidden', 'true');
    button.append(words, label);
    button.setAttribute('aria-label', k.words);
    button.title = k.label;
    // The screen keeps the keys: a button takes no focus from it.
    button.addEventListener('pointerdown', event => event.preventDefault());
    button.addEventListener('click', () => {
      if (k.name === 'Escape' && atPrompt) {
        // A prompt takes Esc as "clear the answer": there End ends the program, as Ctrl+C
        // does.
        page.sendKey('KeyC', 'c', 2);
        return;
      }
      page.sendKey(k.code, k.text, k.flags);
      if (asking.has(k.name) && body.classList.contains('touch') && page.running) {
        typing.hidden = false;
        typing.focus();
      }
    });
    bar.append(button);
  }

  // The main keys for the keyboard, with the ways out of the screen.
  const listed = page.program === 'viewer'
    ? [['type a name, Enter', 'opens it'], ['any key', 'next picture'], ['Esc', 'ends']]
    : [['Space', 'pause; then R turns the colours'], ['S', 'save'], ['H or F1', 'help'],
       ['P', 'palette'], ['J / M', 'Julia / Mandel'], ['+ / \u2212', 'faster / slower'],
       ['C, I, Tab', 'menus'], ['Esc', 'end']];
  listed.push(['Shift+Tab', 'leaves the screen'], ['double-click', 'full screen']);
  for (const row of listed) {
    const item = document.createElement('li');
    const label = document.createElement('kbd');
    label.textContent = row[0];
    item.append(label, ' ' + row[1]);
    keyList.append(item);
  }

  // ---- touch ----

  function touchSeen() {
    if (!body.classList.contains('touch')) {
      body.classList.add('touch');
      showTyping();
    }
  }
  if (matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0) {
    touchSeen();
  }
  window.addEventListener('touchstart', touchSeen, {passive: true, once: true});

  // A tap on the picture is Space; a double tap toggles full screen, and is no key.
  const doubleTap = 300; // milliseconds
  let tapped = null;
  page.canvas.addEventListener('pointerup', event => {
    if (event.pointerType !== 'touch') {
      return;
    }
    touchSeen();
    if (tapped) {
      clearTimeout(tapped);
      tapped = null;
      page.toggleFullscreen();
      return;
    }
    tapped = setTimeout(() => {
      tapped = null;
      page.sendKey('Space', ' ');
    }, doubleTap);
  });

  // The field shows on a touch screen while a text screen waits for an answer.
  function showTyping() {
    const hide = !(body.classList.contains('touch') && body.dataset.mode === 'text' &&
                   page.running);
    // The field that a tap brought up ahead of its text screen stays until the screen's mode
    // next changes; when it goes, the screen takes the keys again.
    if (hide && document.activeElement === typing) {
      page.canvas.focus();
    }
    typing.hidden = hide;
  }
  page.onChange.push(showTyping);

  // A keyboard that composes (predictive text, swipe typing, Japanese, Chinese or Korean
  // input) changes its word in the field until it is done: the word goes to the program
  // then, once.
  let composing = false;
  const typeField = () => {
    if (typing.value) {
      page.typeText(typing.value);
      typing.value = '';
    }
  };
  typing.addEventListener('compositionstart', () => {
    composing = true;
  });
  typing.addEventListener('compositionend', () => {
    composing = false;
    typeField();
  });
  typing.addEventListener('input', event => {
    if (!composing && !event.isComposing) {
      typeField();
    }
  });
  typing.addEventListener('keydown', event => {
    if (composing || event.isComposing || event.keyCode === 229) {
      return;
    }
    if (event.key === 'Enter' || event.key === 'Backspace' || event.key === 'Escape') {
      event.preventDefault();
      page.sendKey(event.key, '');
    }
  });
  // A phone's keyboard may send Backspace as an edit of the field rather than as a key.
  typing.addEventListener('beforeinput', event => {
    if (composing || event.isComposing) {
      return;
    }
    if (event.inputType === 'deleteContentBackward') {
      event.preventDefault();
      page.sendKey('Backspace', '');
    } else if (event.inputType === 'insertLineBreak') {
      event.preventDefault();
      page.sendKey('Enter', '');
    }
  });
})();
