// A small piano keyboard for hearing an instrument: keys played by the
// mouse or touch, and the computer's keys laid out as a piano's (Z S X D
// C V ... from middle C, Q 2 W 3 E ... an octave higher), which the score
// editor writes notes with too.

// The computer's keys and the notes they play (60 the middle C).
export const KEY_NOTES = Object.fromEntries([
  ...'zsxdcvgbhnjm,'.split('').map((k, i) => [k, 60 + i]),
  ...'q2w3er5t6y7ui'.split('').map((k, i) => [k, 72 + i]),
]);

const LOW = 60;      // the keyboard's first and last notes: C4 to C6
const HIGH = 84;
const WHITE = [0, 2, 4, 5, 7, 9, 11];
const KEY_W = 26;
const KEY_H = 90;

function isWhite(note) { return WHITE.includes(note % 12); }

// The key under a point: black keys lie over the white ones' upper part.
function noteAt(x, y) {
  let white = 0;
  for (let n = LOW; n <= HIGH; ++n) {
    if (!isWhite(n)) continue;
    const left = white * KEY_W;
    if (y < KEY_H * 0.6) {
      if (n > LOW && !isWhite(n - 1) && x < left + KEY_W * 0.3) return n - 1;
      if (n < HIGH && !isWhite(n + 1) && x > left + KEY_W * 0.7) return n + 1;
    }
    if (x >= left && x < left + KEY_W) return n;
    ++white;
  }
  return -1;
}

function paint(canvas, down) {
  const whites = Array.from({ length: HIGH - LOW + 1 }, (_, i) => LOW + i).filter(isWhite);
  const ratio = window.devicePixelRatio || 1;
  canvas.width = whites.length * KEY_W * ratio;
  canvas.height = KEY_H * ratio;
  canvas.style.width = whites.length * KEY_W + 'px';
  canvas.style.height = KEY_H + 'px';
  const g = canvas.getContext('2d');
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  whites.forEach((n, i) => {
    g.fillStyle = n === down ? '#9cc3e6' : '#fff';
    g.fillRect(i * KEY_W, 0, KEY_W, KEY_H);
    g.strokeStyle = '#555';
    g.strokeRect(i * KEY_W + 0.5, 0.5, KEY_W - 1, KEY_H - 1);
    if (n % 12 === 0) {
      g.fillStyle = '#333';
      g.font = '10px sans-serif';
      g.fillText('C' + (n / 12 - 1), i * KEY_W + 4, KEY_H - 6);
    }
  });
  whites.forEach((n, i) => {
    if (n >= HIGH || isWhite(n + 1)) return;
    g.fillStyle = n + 1 === down ? '#4a88c0' : '#222';
    g.fillRect((i + 0.7) * KEY_W, 0, KEY_W * 0.6, KEY_H * 0.6);
  });
}

// The keyboard in `canvas`; `play(note)` sounds a note.
export function initKeyboard(canvas, play) {
  paint(canvas, -1);
  const press = (note) => {
    if (note < 0) return;
    paint(canvas, note);
    setTimeout(() => paint(canvas, -1), 200);
    play(note);
  };
  canvas.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    const r = canvas.getBoundingClientRect();
    press(noteAt(e.clientX - r.left, e.clientY - r.top));
  });
  // The computer's keys, wherever they do not type, write or press.
  document.addEventListener('keydown', (e) => {
    if (e.defaultPrevented || e.repeat || e.ctrlKey || e.metaKey || e.altKey) return;
    if (['INPUT', 'TEXTAREA', 'SELECT', 'BUTTON', 'CANVAS'].includes(e.target.tagName) &&
        e.target !== canvas) return;
    const note = KEY_NOTES[e.key.toLowerCase()];
    if (note === undefined) return;
    e.preventDefault();
    press(note);
  });
  canvas.tabIndex = 0;
  canvas.setAttribute('role', 'group');
  canvas.setAttribute('aria-label', 'Keyboard: plays the instrument (keys Z S X ... and Q 2 W ...)');
  return { press };
}
