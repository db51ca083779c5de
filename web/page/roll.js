// The piano roll on a canvas: the song timeline laid out by the same C++
// as `scrtool draw` (bars, rows, lanes, instrument marks), in the voices'
// colours from the same table, with the loop gap shaded and a playhead.
// Only the painting is done here.

// The laid-out timeline's words: its header, then a note's words per
// note, then a mark's per instrument mark, each record's fields named as
// `fields` ({ header, note, mark }: lists of names, page_timeline_fields
// of the C++) names them.
function record(words, at, names) {
  const r = {};
  names.forEach((name, i) => { r[name] = words[at + i]; });
  return r;
}

export function readTimeline(words, fields) {
  const t = record(words, 0, fields.header);
  t.noteList = [];
  let at = fields.header.length;
  for (let i = 0; i < t.notes; ++i, at += fields.note.length) {
    t.noteList.push(record(words, at, fields.note));
  }
  t.markList = [];
  for (let i = 0; i < t.marks; ++i, at += fields.mark.length) {
    t.markList.push(record(words, at, fields.mark));
  }
  return t;
}

// The roll's own colours, light or dark as the system is.
function palette() {
  const dark = window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches;
  return dark
    ? { back: '#16181b', black: '#202327', line: '#444', text: '#ccc', lanes: '#1c1f22',
      gap: '#2b2b3a', gapText: '#a0a0c0', head: '#ff5050' }
    : { back: '#fff', black: '#f2f2f2', line: '#ccc', text: '#333', lanes: '#f7f7f7',
      gap: '#e3e3ed', gapText: '#595973', head: '#c00' };
}

function css(colour) {
  return '#' + colour.toString(16).padStart(6, '0');
}

// The x of a tick, and the tick at an x (clamped to the pass).
export function xOfTick(t, tick) {
  return t.plotX + (t.plotW * tick) / Math.max(t.endTicks, 1);
}
export function tickOfX(t, x) {
  const tick = ((x - t.plotX) / t.plotW) * Math.max(t.endTicks, 1);
  return Math.min(Math.max(Math.floor(tick), 0), Math.max(t.endTicks - 1, 0));
}

// Paints everything but the playhead into `canvas` (sized to the layout
// at the screen's pixel ratio); `voices[v]` is voice v's colour (0xRRGGBB)
// and name, both from the C++.
export function paintRoll(canvas, t, voices, tickSeconds) {
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.round(t.width * ratio);
  canvas.height = Math.round(t.axisTop + 40) * ratio;
  canvas.style.width = t.width + 'px';
  canvas.style.height = t.axisTop + 40 + 'px';
  const g = canvas.getContext('2d');
  const p = palette();
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  g.fillStyle = p.back;
  g.fillRect(0, 0, t.width, t.axisTop + 40);
  const rollBottom = t.rollTop + (t.highNote - t.lowNote) * t.rowHeight;
  g.font = '11px sans-serif';
  // Rows: the black keys' rows shaded, a line and label at every C.
  for (let n = t.lowNote; n < t.highNote; ++n) {
    const y = t.rollTop + (t.highNote - 1 - n) * t.rowHeight;
    if ([1, 3, 6, 8, 10].includes(n % 12)) {
      g.fillStyle = p.black;
      g.fillRect(t.plotX, y, t.plotW, t.rowHeight);
    }
  }
  g.textAlign = 'right';
  for (let n = t.lowNote; n <= t.highNote; n += 12) {
    const y = t.rollTop + (t.highNote - n) * t.rowHeight;
    g.fillStyle = p.line;
    g.fillRect(t.plotX, y, t.plotW, 1);
    g.fillStyle = p.text;
    g.fillText('C' + (n / 12 - 1), t.plotX - 6, y + 4);
  }
  if (t.rhythm) {
    g.fillStyle = p.lanes;
    g.fillRect(t.plotX, t.lanesTop, t.plotW, t.axisTop - t.lanesTop);
    g.fillStyle = p.text;
    let lane = 0;
    for (const v of voices) {
      if (!v.percussion) continue;
      g.fillText(v.name, t.plotX - 6, t.lanesTop + ++lane * t.laneHeight - 4);
    }
  }
  if (t.loops) {
    const x0 = xOfTick(t, t.endRead);
    const x1 = xOfTick(t, t.passTicks);
    g.fillStyle = p.gap;
    g.fillRect(x0, t.rollTop, x1 - x0, t.axisTop - t.rollTop);
    g.fillStyle = p.gapText;
    // The label ends at the gap's right edge where the canvas has no room
    // for it to start at the gap.
    const fits = x0 + 3 + g.measureText('loop gap').width <= t.width;
    g.textAlign = fits ? 'left' : 'right';
    g.fillText('loop gap', fits ? x0 + 3 : Math.min(x1, t.width) - 2, t.rollTop - 4);
  }
  for (const n of t.noteList) {
    g.fillStyle = css(voices[n.voice].colour);
    g.fillRect(n.x0, n.y0, n.x1 - n.x0, n.y1 - n.y0);
  }
  g.textAlign = 'left';
  g.font = '9px sans-serif';
  for (const m of t.markList) {
    g.fillStyle = css(voices[m.voice].colour);
    g.beginPath();
    g.moveTo(m.x - 4, m.y - 6);
    g.lineTo(m.x + 4, m.y - 6);
    g.lineTo(m.x, m.y);
    g.closePath();
    g.fill();
    g.fillText(String(m.index), m.x + 5, m.y - 1);
  }
  // The scale: ticks and seconds.
  g.font = '11px sans-serif';
  g.fillStyle = p.text;
  g.fillRect(t.plotX, t.axisTop, t.plotW, 1);
  const step = niceStep((80 * t.endTicks) / t.plotW);
  g.textAlign = 'center';
  for (let k = 0; k <= t.endTicks; k += step) {
    const x = Math.round(xOfTick(t, k));
    g.fillRect(x, t.axisTop, 1, 4);
    g.fillText(String(k) + (k === 0 ? ' ticks' : ''), x, t.axisTop + 16);
    g.fillText((k * tickSeconds).toFixed(1) + ' s', x, t.axisTop + 32);
  }
  return rollBottom;
}

function niceStep(raw) {
  const base = Math.pow(10, Math.floor(Math.log10(Math.max(raw, 1))));
  for (const m of [1, 2, 5, 10]) if (base * m >= raw) return base * m;
  return base * 10;
}

// The playhead at a tick, over a copy of the painted roll.
export function paintPlayhead(canvas, painted, t, tick) {
  const g = canvas.getContext('2d');
  const ratio = window.devicePixelRatio || 1;
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.drawImage(painted, 0, 0);
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  if (tick < 0) return;
  const x = xOfTick(t, tick);
  g.fillStyle = palette().head;
  g.fillRect(x - 1, t.rollTop - 2, 2, t.axisTop - t.rollTop + 4);
}

// The voices that play, in order, for the legend.
export function voicesPlaying(t) {
  return [...new Set(t.noteList.map((n) => n.voice))].sort((a, b) => a - b);
}
