// The bank's instruments: listed by name, every field of the chosen one's
// record shown with its range and edited in place (the bank model's, in
// the C++), an envelope drawn per operator from the same fields, copy and
// rename, and each change heard at once on the keyboard.
import { initKeyboard } from './keyboard.js';

const $ = (id) => document.getElementById(id);

// What each operator field is called here, by its name after mod_/car_.
const OPERATOR_FIELDS = {
  multiple: 'Frequency multiple', level: 'Level (attenuation)', ksl: 'Key scale level',
  ksr: 'Key scale rate', attack: 'Attack rate', decay: 'Decay rate', sustain: 'Sustain level',
  release: 'Release rate', wave: 'Waveform', am: 'Tremolo', vibrato: 'Vibrato',
  eg_type: 'Sustain flag',
};
const CHANNEL_FIELDS = { feedback: 'Feedback', connection: 'Connection' };

const template = `
  <h3>Instruments</h3>
  <div class="instruments">
    <p><label for="instrument-list">The bank's instruments</label><br>
      <select id="instrument-list" size="9"></select></p>
    <div>
      <table id="instrument-fields"><thead><tr><th>Field</th><th>Modulator</th><th>Carrier</th>
        </tr></thead><tbody></tbody></table>
      <p id="channel-fields"></p>
      <p><label>Name <input type="text" id="instrument-name" maxlength="8" size="9"></label>
        <button type="button" id="instrument-rename">Rename</button>
        <button type="button" id="instrument-copy">Copy as this name</button></p>
    </div>
    <div>
      <canvas id="envelope-mod" aria-label="Modulator envelope"></canvas>
      <canvas id="envelope-car" aria-label="Carrier envelope"></canvas>
      <p><canvas id="keyboard"></canvas></p>
    </div>
  </div>`;

// Sets the panel up in `box`; `editor` tells the score editor of changes
// (`changed()`) and shows messages (`say(text)`).
export function initInstruments(box, page, editor) {
  box.innerHTML = template;
  let chosen = 0;
  let fields = [];   // { index, name, largest, where }

  const M = () => page.M;
  const count = () => M()._editor_instrument_count();
  const nameOf = (i) => M().UTF8ToString(M()._editor_instrument_name(i));
  const value = (f) => M()._editor_field_value(chosen, f.index);

  function readFields() {
    fields = [];
    for (let i = 0; i < M()._editor_field_count(); ++i) {
      fields.push({ index: i, name: M().UTF8ToString(M()._editor_field_name(i)),
        where: M().UTF8ToString(M()._editor_field_register(i)),
        largest: M()._editor_field_largest(i) });
    }
  }

  function input(f, label) {
    const el = document.createElement('input');
    el.type = 'number';
    el.min = '0';
    el.max = String(f.largest);
    el.id = 'field-' + f.name;
    el.title = label + ', 0-' + f.largest + ' (' + f.where + ')';
    el.setAttribute('aria-label', label + ', 0 to ' + f.largest);
    // An emptied or unfinished box changes nothing: the field's value comes back.
    el.addEventListener('change', () => {
      if (/^\d+$/.test(el.value.trim())) setField(f, Number(el.value)); else show();
    });
    return el;
  }

  function build() {
    readFields();
    const rows = Object.entries(OPERATOR_FIELDS).map(([key, label]) => {
      const tr = document.createElement('tr');
      const th = document.createElement('th');
      const largest = fields.find((f) => f.name === 'mod_' + key).largest;
      th.textContent = label + ' (0-' + largest + ')';
      tr.append(th);
      for (const op of ['mod_', 'car_']) {
        const td = document.createElement('td');
        td.append(input(fields.find((f) => f.name === op + key),
          (op === 'mod_' ? 'Modulator ' : 'Carrier ') + label.toLowerCase()));
        tr.append(td);
      }
      return tr;
    });
    $('instrument-fields').tBodies[0].replaceChildren(...rows);
    $('channel-fields').replaceChildren(...Object.entries(CHANNEL_FIELDS).map(([key, label]) => {
      const f = fields.find((x) => x.name === key);
      const l = document.createElement('label');
      l.append(label + ' (0-' + f.largest + ') ', input(f, label), ' ');
      return l;
    }));
  }

  function show() {
    const list = $('instrument-list');
    const names = Array.from({ length: count() }, (_, i) => nameOf(i));
    list.replaceChildren(...names.map((n, i) => new Option(n, i)));
    chosen = Math.min(chosen, Math.max(names.length - 1, 0));
    list.value = String(chosen);
    $('instrument-name').value = names[chosen] || '';
    for (const f of fields) $('field-' + f.name).value = String(value(f));
    drawEnvelope('mod_');
    drawEnvelope('car_');
  }

  function field(name) { return value(fields.find((f) => f.name === name)); }

  // The operator's envelope as its rates and levels shape it: attack to
  // its level, decay to the sustain level, held while the key is down
  // when the sustain flag is set (else decaying on at the release rate),
  // then released. Rates count up to 15 (fastest); 0 never moves.
  function drawEnvelope(op) {
    const canvas = $(op === 'mod_' ? 'envelope-mod' : 'envelope-car');
    const W = 220, H = 64;
    const ratio = window.devicePixelRatio || 1;
    canvas.width = W * ratio;
    canvas.height = H * ratio;
    canvas.style.width = W + 'px';
    canvas.style.height = H + 'px';
    const g = canvas.getContext('2d');
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.fillStyle = '#fafafa';
    g.fillRect(0, 0, W, H);
    const span = (rate) => (rate === 0 ? 1e9 : 4 * (16 - rate));
    const top = 14 + (H - 20) * (field(op + 'level') / 63);
    const bottom = H - 4;
    const sustainY = top + (bottom - top) * (field(op + 'sustain') / 15);
    const held = 60;
    const a = Math.min(span(field(op + 'attack')), held);
    const d = Math.min(span(field(op + 'decay')), held);
    const keyOff = a + d + (field(op + 'eg_type') ? held - Math.min(held, a + d) + 20 : 10);
    const r = Math.min(span(field(op + 'release')), W - 10 - keyOff);
    const xs = (t) => 4 + t;
    g.strokeStyle = '#1f77b4';
    g.lineWidth = 2;
    g.beginPath();
    g.moveTo(xs(0), bottom);
    g.lineTo(xs(a), top);
    g.lineTo(xs(a + d), sustainY);
    const afterDecay = field(op + 'eg_type') ? sustainY
      : sustainY + (bottom - sustainY) * Math.min(1, (keyOff - a - d) / span(field(op + 'release')));
    g.lineTo(xs(keyOff), afterDecay);
    g.lineTo(xs(keyOff + r), bottom);
    g.stroke();
    g.fillStyle = '#888';
    g.fillRect(xs(keyOff), 10, 1, H - 12);
    g.fillStyle = '#333';
    g.font = '10px sans-serif';
    g.fillText((op === 'mod_' ? 'modulator' : 'carrier') + ' envelope', 4, 10);
    g.fillText('key off', xs(keyOff) + 3, 20);
  }

  let lastNote = 60;
  function hear(note) {
    lastNote = note;
    const out = '/work/preview.scr';
    const { result, lines } = page.call('editor_preview', chosen, note, 6, out);
    if (result !== 0) { editor.say(lines.join(' ')); return; }
    page.preview(M().FS.readFile(out));
  }

  function setField(f, v) {
    const { result, lines } = page.call('editor_set_field', chosen, f.index, v);
    if (!result) editor.say(lines.join(' '));
    show();
    if (result) { editor.changed(); hear(lastNote); }
  }

  function nameEdit(entry) {
    const name = $('instrument-name').value.trim();
    const { result, lines } = page.call(entry, chosen, name);
    if (!result) { editor.say(lines.join(' ')); return; }
    if (entry === 'editor_copy') chosen = count() - 1;
    editor.say('');
    show();
    editor.changed();
  }

  $('instrument-list').addEventListener('change', (e) => {
    chosen = Number(e.target.value);
    show();
  });
  $('instrument-rename').addEventListener('click', () => nameEdit('editor_rename'));
  $('instrument-copy').addEventListener('click', () => nameEdit('editor_copy'));
  const keyboard = initKeyboard($('keyboard'), hear);

  return {
    reload: () => { build(); show(); },
    names: () => Array.from({ length: count() }, (_, i) => nameOf(i)),
    choose: (i) => { if (i >= 0) { chosen = i; show(); } },
    press: (note) => keyboard.press(note),
    state: () => ({ chosen, name: nameOf(chosen),
      fields: Object.fromEntries(fields.map((f) => [f.name, value(f)])) }),
  };
}
