// The keys on the page (a short list beside the screen for a first visit, and for touch a bar
// of buttons, both in the page itself): the buttons send the program's keys as the keyboard
// sends them, a tap on the picture is Space, and a text field brings up the phone's own
// keyboard for the text screens.
(() => {
  const page = Module.page;
  if (!page) {
    return;
  }
  const body = document.body;
  const bar = document.getElementById('key-bar');
  const typing = document.getElementById('typing');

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

  // The key bar's buttons come with the page: each names the key as DOM KeyboardEvent.key
  // does, its place, its character and its modifier flags.
  for (const button of bar.querySelectorAll('button')) {
    const k = {name: button.dataset.key, code: button.dataset.code, text: button.dataset.text,
               flags: Number(button.dataset.flags || 0)};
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
  }

  // ---- touch ----

  function touchSeen() {
    if (!body.classList.contains('touch')) {
      body.classList.add('touch');
      showTyping();
    }
  }
  // As the style sheet tells a touch screen, which lays the page out for it.
  if (matchMedia('(any-pointer: coarse)').matches) {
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
