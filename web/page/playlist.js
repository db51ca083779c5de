// The playlist: the files opened or dropped together, as the entries the
// page plays one after another. A song or a VGM file is an entry of its
// own; a score is one with the bank of its name, or else with the one
// bank given (as the examples share example.bnk), or with none. Each
// entry keeps the verdict it got when it was opened, which the list shows.

function stemOf(name) {
  const dot = name.lastIndexOf('.');
  return (dot > 0 ? name.slice(0, dot) : name).toLowerCase();
}

// The entries of `files` ({ name, ... }, in the order given) by the kind
// `kindOf(file)` gives each: 'song', 'score', 'bank', 'vgm' or ''.
export function entriesOf(files, kindOf) {
  const banks = files.filter((f) => kindOf(f) === 'bank');
  const entries = [];
  for (const file of files) {
    const kind = kindOf(file);
    if (kind === 'song' || kind === 'vgm') entries.push({ kind, file });
    if (kind === 'score') {
      const named = banks.find((b) => stemOf(b.name) === stemOf(file.name));
      entries.push({ kind, file, bank: named || (banks.length === 1 ? banks[0] : null) });
    }
  }
  return entries;
}

export class Playlist {
  // `list` is the <ol> that shows it; `pick(i)` opens entry i.
  constructor(list, pick) {
    this.list = list;
    this.pick = pick;
    this.entries = [];
    this.at = -1;
  }

  set(entries) {
    this.entries = entries;
    this.at = entries.length ? 0 : -1;
    this.show();
  }

  get current() { return this.entries[this.at] || null; }
  hasNext() { return this.at + 1 < this.entries.length; }
  hasPrevious() { return this.at > 0; }

  // Moves to entry i; false if there is none.
  go(i) {
    if (i < 0 || i >= this.entries.length) return false;
    this.at = i;
    this.show();
    return true;
  }

  // The verdict of the current entry, shown beside its name.
  judged(verdict, valid) {
    const e = this.current;
    if (!e) return;
    e.verdict = verdict;
    e.valid = valid;
    this.show();
  }

  show() {
    this.list.hidden = this.entries.length < 2;
    this.list.replaceChildren(...this.entries.map((e, i) => {
      const li = document.createElement('li');
      if (i === this.at) {
        li.className = 'current';
        li.setAttribute('aria-current', 'true');
      }
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = e.file.name + (e.kind === 'score'
        ? (e.bank ? ' with ' + e.bank.name : ', no bank') : '');
      button.addEventListener('click', () => this.pick(i));
      li.append(button);
      if (e.verdict !== undefined) {
        const v = document.createElement('span');
        v.className = 'verdict' + (e.valid ? '' : ' invalid');
        v.textContent = e.verdict;
        li.append(v);
      }
      return li;
    }));
  }
}
