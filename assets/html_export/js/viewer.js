// The timetable viewer of an exported bundle: reads manifest.json, lists the timetables it names
// and draws the chosen one as a grid of days and time rows from its timetable file and the
// time-grid files. Everything it shows comes from files written from imported data, so names
// are only ever written as text, colours are only taken when they are plain hex or numeric
// rgb()/rgba() values, and the logo is only shown through an <img> element.
(function () {
  'use strict';

  const DEFAULT_BACKGROUND = '#E3F2FD';
  const DEFAULT_FONT = '#000000';
  const MAX_DAYS = 7;
  const CELL_TEXT_LIMIT = 50;

  // The viewer's words: the manifest's "labels", written in the language of the program that
  // exported the bundle; these English words stand in for any the manifest lacks.
  const DEFAULT_LABELS = {
    language: 'en',
    timetables: 'Timetables',
    search: 'Find a timetable',
    dayNames: ['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday', 'Sunday'],
    time: 'Time',
    typeTitles: {
      studentGroup: 'Student Groups',
      professor: 'Professors',
      room: 'Rooms',
      meeting: 'Meetings',
      standBy: 'Stand-Bys',
      other: 'Other',
    },
    typeNames: {
      studentGroup: 'Student Group',
      professor: 'Professor',
      room: 'Room',
      meeting: 'Meeting',
      standBy: 'Stand-By',
    },
    schoolLogo: 'School Logo',
    sessionNotes: 'Full session texts',
    noSessions: 'No sessions placed',
    chooseTimetable: 'Choose a timetable.',
    noTimetables: 'This export holds no timetables.',
    exported: 'Exported {1}',
    seeNote: 'See note {1}',
    outsideGrid: '{1} session(s) outside the grid',
    loadFailed: 'This timetable could not be loaded ({1}).',
  };
  const TYPE_ORDER = ['studentGroup', 'professor', 'room', 'meeting', 'standBy'];

  const HEX_COLOR = /^#(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/;
  const CHANNEL = '\\s*\\d{1,3}(?:\\.\\d+)?%?\\s*';
  const ALPHA = '\\s*(?:\\d(?:\\.\\d+)?|\\.\\d+|\\d{1,3}%)\\s*';
  const RGB_COLOR = new RegExp('^rgba?\\(' + CHANNEL + ',' + CHANNEL + ',' + CHANNEL + '(?:,' + ALPHA + ')?\\)$');
  const LANGUAGE_TAG = /^[a-z]{2,3}(?:-[A-Za-z0-9]{1,8})*$/;
  const LOGO_FILE = /^logo\.(?:png|jpg|svg)$/;
  const TIMETABLE_FILE = /^timetables\/tt_[A-Za-z0-9_-]+\.json$/;
  const COLLECTION_FILE = /^timecollections\/tc_[A-Za-z0-9_-]+\.json$/;

  const state = {
    manifest: null,
    collections: new Map(),
    buttons: new Map(),
    currentId: null,
    labels: null,
  };

  function byId(id) {
    return document.getElementById(id);
  }

  // A new element with its text set as text, never parsed as markup.
  function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined && text !== null) node.textContent = String(text);
    return node;
  }

  function safeColor(value, fallback) {
    if (typeof value !== 'string') return fallback;
    const trimmed = value.trim();
    return HEX_COLOR.test(trimmed) || RGB_COLOR.test(trimmed) ? trimmed : fallback;
  }

  function text(value) {
    return typeof value === 'string' ? value : '';
  }

  function isInteger(value) {
    return Number.isInteger(value);
  }

  // The manifest's word for that key (a key of `group` when given), or the English one.
  function label(key, group) {
    const given = state.labels || {};
    const defaults = group ? DEFAULT_LABELS[group] : DEFAULT_LABELS;
    const source = group ? (given[group] && typeof given[group] === 'object' ? given[group] : {}) : given;
    return typeof source[key] === 'string' && source[key] ? source[key] : defaults[key];
  }

  // A word with its "{1}" filled in.
  function labelWith(key, value) {
    return label(key).split('{1}').join(String(value));
  }

  function language() {
    const tag = label('language');
    return LANGUAGE_TAG.test(tag) ? tag : DEFAULT_LABELS.language;
  }

  function applyLabels(manifest) {
    state.labels = manifest.labels && typeof manifest.labels === 'object' ? manifest.labels : {};
    document.documentElement.lang = language();
    byId('item-list').setAttribute('aria-label', label('timetables'));
    byId('search-label').textContent = label('search');
    byId('search').placeholder = label('search');
    byId('details-title').textContent = label('sessionNotes');
  }

  function showStatus(message) {
    const status = byId('status');
    status.textContent = message;
    status.hidden = false;
  }

  async function fetchJson(path) {
    const response = await fetch(path, { cache: 'no-cache' });
    if (!response.ok) throw new Error(path + ': HTTP ' + response.status);
    return response.json();
  }

  function formatTime(minutes) {
    const dayMinutes = ((minutes % 1440) + 1440) % 1440;
    const hours = Math.floor(dayMinutes / 60);
    const rest = dayMinutes % 60;
    return String(hours).padStart(2, '0') + ':' + String(rest).padStart(2, '0');
  }

  // Monday first, in the exporting program's language.
  function dayNames() {
    const given = state.labels && Array.isArray(state.labels.dayNames) ? state.labels.dayNames : [];
    return DEFAULT_LABELS.dayNames.map((name, day) => (typeof given[day] === 'string' && given[day] ? given[day] : name));
  }

  // ---- Header and item list ----

  function showHeader(manifest) {
    const name = text(manifest.schoolName);
    const title = label('timetables');
    byId('school-name').textContent = name || title;
    document.title = name ? name + ' · ' + title : title;
    const exported = Date.parse(text(manifest.exportDate));
    if (!Number.isNaN(exported)) {
      const format = new Intl.DateTimeFormat(language(), { dateStyle: 'long', timeStyle: 'short' });
      byId('export-date').textContent = labelWith('exported', format.format(new Date(exported)));
    }
    const branding = manifest.branding || {};
    const palette = branding.colorPalette || {};
    const bar = byId('top-bar');
    bar.style.backgroundColor = safeColor(palette.backgroundColor, '#1976D2');
    bar.style.color = safeColor(palette.fontColor, '#FFFFFF');
    const logoFile = text(branding.logoFile);
    if (LOGO_FILE.test(logoFile)) {
      const logo = byId('school-logo');
      logo.addEventListener('error', () => { logo.hidden = true; });
      logo.src = logoFile;
      logo.alt = name ? name + ' · ' + label('schoolLogo') : label('schoolLogo');
      logo.hidden = false;
    }
  }

  function groupItems(items) {
    const groups = new Map();
    for (const item of items) {
      if (!item || typeof item.id !== 'string' || !TIMETABLE_FILE.test(text(item.timetableFile))) continue;
      const type = TYPE_ORDER.includes(item.type) ? item.type : 'other';
      if (!groups.has(type)) groups.set(type, []);
      groups.get(type).push(item);
    }
    const order = TYPE_ORDER.concat(['other']);
    return Array.from(groups.entries()).sort((a, b) => order.indexOf(a[0]) - order.indexOf(b[0]));
  }

  function showItems(items) {
    const container = byId('item-groups');
    container.replaceChildren();
    state.buttons.clear();
    for (const [type, members] of groupItems(items)) {
      const section = element('section', 'item-group');
      section.dataset.type = type;
      section.append(element('h2', 'item-group-title', label(type, 'typeTitles')));
      const list = element('ul');
      for (const item of members) {
        const button = element('button', 'item', text(item.name) || item.id);
        button.type = 'button';
        button.dataset.id = item.id;
        button.addEventListener('click', () => selectItem(item.id));
        const entry = element('li');
        entry.append(button);
        list.append(entry);
        state.buttons.set(item.id, button);
      }
      section.append(list);
      container.append(section);
    }
  }

  function filterItems(query) {
    const needle = query.trim().toLocaleLowerCase();
    for (const section of byId('item-groups').children) {
      let visible = 0;
      for (const entry of section.querySelectorAll('li')) {
        const match = !needle || entry.textContent.toLocaleLowerCase().includes(needle);
        entry.hidden = !match;
        if (match) ++visible;
      }
      section.hidden = visible === 0;
    }
  }

  // ---- Timetable grid ----

  async function loadCollection(id) {
    if (state.collections.has(id)) return state.collections.get(id);
    const path = 'timecollections/tc_' + id + '.json';
    const listed = (state.manifest.timeCollectionFiles || []).includes(path);
    const collection = listed && COLLECTION_FILE.test(path) ? await fetchJson(path).catch(() => null) : null;
    state.collections.set(id, collection);
    return collection;
  }

  function sessionMinutes(session, slotsByIndex) {
    if (isInteger(session.startMinutes)) {
      const length = isInteger(session.durationMinutes) && session.durationMinutes > 0 ? session.durationMinutes : 60;
      return { start: session.startMinutes, end: session.startMinutes + length };
    }
    const slot = slotsByIndex[session.timeSlot];
    return slot ? { start: slot.startMinutes, end: slot.startMinutes + slot.durationMinutes } : null;
  }

  // The rows of the grid: the intervals between every start and end of the time-grid slots and
  // the sessions, keeping only those that lie inside a slot or a session.
  function buildRows(slots, placed) {
    const spans = slots.map((slot) => ({ start: slot.startMinutes, end: slot.startMinutes + slot.durationMinutes }))
      .concat(placed.map((entry) => entry.minutes));
    const edges = Array.from(new Set(spans.flatMap((span) => [span.start, span.end]))).sort((a, b) => a - b);
    const rows = [];
    for (let i = 0; i + 1 < edges.length; ++i) {
      const row = { start: edges[i], end: edges[i + 1] };
      if (spans.some((span) => span.start <= row.start && span.end >= row.end)) rows.push(row);
    }
    return rows;
  }

  // The lines of a cell in the order of every export: subject, groups, teachers, rooms. The data
  // decides what the page shows (its own item is already left out of each list), so every field
  // present is printed.
  function cellLines(session) {
    return [text(session.lectureName), text(session.studentGroupName), text(session.professorName), text(session.roomName)]
      .filter(Boolean);
  }

  function sessionBlock(session, details) {
    const block = element('div', 'session');
    block.style.backgroundColor = safeColor(session.backgroundColor, DEFAULT_BACKGROUND);
    block.style.color = safeColor(session.fontColor, DEFAULT_FONT);
    const detail = typeof session.multiSessionRef === 'string' ? details.get(session.multiSessionRef) : undefined;
    // A line too long for a cell (the names of a multi-session's lectures) is cut; the full
    // text is in the numbered note below the grid.
    const lines = cellLines(session).map((line) => (line.length > CELL_TEXT_LIMIT ? line.slice(0, CELL_TEXT_LIMIT - 1) + '…' : line));
    lines.forEach((line, index) => block.append(element('span', index === 0 ? 'session-lecture' : 'session-line', line)));
    if (detail) {
      block.classList.add('has-detail');
      block.title = detail.fullContent;
      block.append(element('span', 'session-detail-mark', labelWith('seeNote', detail.number)));
    }
    return block;
  }

  function placeSessions(sessions, rows, slotsByIndex) {
    const starts = new Map(rows.map((row, index) => [row.start, index]));
    const placed = [];
    const unplaced = [];
    for (const session of sessions) {
      if (!session || !isInteger(session.dayOfWeek) || session.dayOfWeek < 0 || session.dayOfWeek >= MAX_DAYS) {
        unplaced.push(session);
        continue;
      }
      const minutes = sessionMinutes(session, slotsByIndex);
      const row = minutes ? starts.get(minutes.start) : undefined;
      if (row === undefined) {
        unplaced.push(session);
        continue;
      }
      let span = 0;
      while (row + span < rows.length && rows[row + span].end <= minutes.end) ++span;
      placed.push({ session, day: session.dayOfWeek, row, span: Math.max(span, 1) });
    }
    return { placed, unplaced };
  }

  // One cell per day and row: the sessions starting there share it, a session that starts inside
  // a cell already covered joins that cell.
  function layCells(placed, dayCount, rowCount) {
    const owner = [];
    for (let day = 0; day < dayCount; ++day) owner.push(new Array(rowCount).fill(null));
    const cells = [];
    placed.sort((a, b) => a.day - b.day || a.row - b.row || b.span - a.span);
    for (const entry of placed) {
      const covering = owner[entry.day][entry.row];
      if (covering) {
        covering.sessions.push(entry.session);
        covering.clash = true;
        continue;
      }
      const cell = { day: entry.day, row: entry.row, span: entry.span, sessions: [entry.session], clash: false };
      for (let r = entry.row; r < entry.row + entry.span; ++r) owner[entry.day][r] = cell;
      cells.push(cell);
    }
    return { owner, cells };
  }

  function drawGrid(rows, dayCount, layout, details) {
    const grid = byId('grid');
    grid.replaceChildren();
    const names = dayNames();
    const head = element('thead');
    const headRow = element('tr');
    headRow.append(element('th', 'time-head', label('time')));
    for (let day = 0; day < dayCount; ++day) headRow.append(element('th', 'day-head', names[day]));
    head.append(headRow);
    const body = element('tbody');
    rows.forEach((row, index) => {
      const line = element('tr');
      line.append(element('th', 'time', formatTime(row.start) + '–' + formatTime(row.end)));
      for (let day = 0; day < dayCount; ++day) {
        const cell = layout.owner[day][index];
        if (!cell) {
          line.append(element('td', 'empty'));
        } else if (cell.row === index) {
          const td = element('td', cell.clash ? 'filled clash' : 'filled');
          td.rowSpan = cell.span;
          for (const session of cell.sessions) td.append(sessionBlock(session, details));
          line.append(td);
        }
      }
      body.append(line);
    });
    grid.append(head, body);
  }

  function collectDetails(timetable) {
    const details = new Map();
    const list = byId('detail-list');
    list.replaceChildren();
    for (const detail of Array.isArray(timetable.multiSessionDetails) ? timetable.multiSessionDetails : []) {
      if (!detail || typeof detail.id !== 'string' || details.has(detail.id)) continue;
      const entry = { fullContent: text(detail.fullContent), number: details.size + 1 };
      details.set(detail.id, entry);
      list.append(element('li', 'detail', entry.fullContent));
    }
    byId('details').hidden = details.size === 0;
    return details;
  }

  async function showTimetable(item) {
    const timetable = await fetchJson(item.timetableFile);
    const ids = Array.isArray(timetable.timeCollectionIds) ? timetable.timeCollectionIds.filter((id) => typeof id === 'string') : [];
    const collections = (await Promise.all(ids.map(loadCollection))).filter(Boolean);
    const slots = collections.flatMap((collection) => (Array.isArray(collection.timeSlots) ? collection.timeSlots : []))
      .filter((slot) => slot && isInteger(slot.startMinutes) && isInteger(slot.durationMinutes) && slot.durationMinutes > 0);
    const slotsByIndex = collections.length > 0 && Array.isArray(collections[0].timeSlots) ? collections[0].timeSlots : [];
    // A later click may have chosen another item while this one was loading: only the answer
    // for the item still chosen is drawn.
    if (state.currentId !== item.id) return;
    const sessions = Array.isArray(timetable.sessions) ? timetable.sessions : [];

    const withMinutes = sessions
      .map((session) => ({ session, minutes: session ? sessionMinutes(session, slotsByIndex) : null }))
      .filter((entry) => entry.minutes && entry.minutes.end > entry.minutes.start);
    const rows = buildRows(slots, withMinutes);
    const days = collections.reduce((count, collection) => Math.max(count, isInteger(collection.numberOfDays) ? collection.numberOfDays : 0), 0);
    const lastDay = sessions.reduce((last, session) => (session && isInteger(session.dayOfWeek) ? Math.max(last, session.dayOfWeek + 1) : last), 0);
    const dayCount = Math.min(Math.max(days, lastDay, 1), MAX_DAYS);

    const details = collectDetails(timetable);
    const { placed, unplaced } = placeSessions(sessions, rows, slotsByIndex);
    drawGrid(rows, dayCount, layCells(placed, dayCount, rows.length), details);

    byId('timetable-title').textContent = text(item.name) || item.id;
    const subtitle = [TYPE_ORDER.includes(item.type) ? label(item.type, 'typeNames') : '',
      typeof item.course === 'string' ? item.course : '',
      sessions.length === 0 ? label('noSessions') : '',
      unplaced.length > 0 ? labelWith('outsideGrid', unplaced.length) : ''].filter(Boolean);
    byId('timetable-subtitle').textContent = subtitle.join(' · ');
    byId('status').hidden = true;
    byId('timetable').hidden = false;
  }

  async function selectItem(id) {
    const item = (state.manifest.items || []).find((candidate) => candidate && candidate.id === id);
    if (!item) return;
    state.currentId = id;
    for (const [buttonId, button] of state.buttons) button.classList.toggle('selected', buttonId === id);
    if (location.hash !== '#' + encodeURIComponent(id)) history.replaceState(null, '', '#' + encodeURIComponent(id));
    try {
      await showTimetable(item);
    } catch (error) {
      if (state.currentId !== id) return;
      byId('timetable').hidden = true;
      showStatus(labelWith('loadFailed', error.message));
    }
  }

  async function start() {
    byId('search').addEventListener('input', (event) => filterItems(event.target.value));
    let manifest;
    try {
      manifest = await fetchJson('manifest.json');
    } catch (error) {
      // Without the manifest there are no words from the bundle: this one stays English.
      showStatus('The timetables could not be loaded. Open this folder through a web server '
        + '(for example "python3 -m http.server" inside it) rather than as a file.');
      return;
    }
    state.manifest = manifest;
    applyLabels(manifest);
    showHeader(manifest);
    const items = Array.isArray(manifest.items) ? manifest.items : [];
    showItems(items);
    if (items.length === 0) {
      showStatus(label('noTimetables'));
      return;
    }
    const wanted = decodeURIComponent(location.hash.replace(/^#/, ''));
    const first = items.find((item) => item && item.id === wanted) || items.find((item) => item && state.buttons.has(item.id));
    if (first) await selectItem(first.id);
    else showStatus(label('chooseTimetable'));
  }

  document.addEventListener('DOMContentLoaded', start);
})();
