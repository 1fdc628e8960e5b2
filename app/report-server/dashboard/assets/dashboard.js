// The publisher's dashboard: reads the server's figures for a range of days and shows them,
// refreshed every few seconds.
//
// The access token comes from the sign-in field or from the address's fragment
// (#token=...), which a browser never sends to a server. It is kept in sessionStorage (this
// tab only), taken out of the address bar at once, and sent only as the X-Access-Token
// header of the page's own requests. Everything shown is set as text, never parsed as markup:
// device ids and brands are whatever the devices sent.
'use strict';

(() => {
  const STATS_PATH = '/jeecg-boot/ad/zhAd/stats';
  const TOKEN_KEY = 'report-server.token';
  const REFRESH_MS = 5000;
  const SVG = 'http://www.w3.org/2000/svg';

  const state = {
    memoryToken: null,  // when sessionStorage is not available
    picked: null,       // {from, to} chosen by the person; null: the server's default range
    result: null,       // the last figures shown
    sortKey: 'lastReportMs',
    descending: true,
    filter: '',
    timer: 0,
    request: 0,
    inputsShow: '',     // the range last written into the date inputs
  };

  const byId = (id) => document.getElementById(id);

  // Token ------------------------------------------------------------------------------------

  function readToken() {
    try {
      return sessionStorage.getItem(TOKEN_KEY) || state.memoryToken;
    } catch (e) {
      return state.memoryToken;
    }
  }

  function keepToken(token) {
    state.memoryToken = token;
    try {
      sessionStorage.setItem(TOKEN_KEY, token);
      state.memoryToken = null;
    } catch (e) {
      // Storage refused (private mode, disabled): keep it for this page only.
    }
  }

  function forgetToken() {
    state.memoryToken = null;
    try {
      sessionStorage.removeItem(TOKEN_KEY);
    } catch (e) {
      // Nothing was stored.
    }
  }

  // Moves a token in the fragment into storage and removes it from the address bar, keeping
  // any other part of the fragment as it was. The value is %-decoded only: a '+' in a token
  // stays a '+'.
  function takeTokenFromAddress() {
    if (!location.hash.startsWith('#')) return;
    const parts = location.hash.slice(1).split('&');
    const index = parts.findIndex((part) => part.startsWith('token='));
    if (index < 0) return;
    const raw = parts[index].slice('token='.length);
    parts.splice(index, 1);
    const rest = parts.join('&');
    history.replaceState(null, '', location.pathname + location.search + (rest ? '#' + rest : ''));
    let token = raw;
    try {
      token = decodeURIComponent(raw);
    } catch (e) {
      // Not %-encoded after all: taken as written.
    }
    token = token.trim();
    if (token) keepToken(token);
  }

  // Requests ---------------------------------------------------------------------------------

  function statsAddress() {
    if (!state.picked) return STATS_PATH;
    const query = new URLSearchParams({from: state.picked.from, to: state.picked.to});
    return STATS_PATH + '?' + query.toString();
  }

  async function fetchStats(token) {
    try {
      const response = await fetch(statsAddress(), {
        headers: {'X-Access-Token': token},
        cache: 'no-store',
        credentials: 'omit',
        redirect: 'error',
      });
      const body = await response.json().catch(() => null);
      return {status: response.status, body};
    } catch (e) {
      return {status: 0, body: null};
    }
  }

  // Loads the figures once and schedules the next load.
  async function refresh() {
    clearTimeout(state.timer);
    const token = readToken();
    if (!token) {
      showSignIn('');
      return;
    }
    const request = ++state.request;
    const answer = await fetchStats(token);
    if (request !== state.request) return;  // a newer load has started
    if (answer.status === 401) {
      forgetToken();
      showSignIn('The server did not accept this access token.');
      return;
    }
    if (answer.status === 200 && answer.body && answer.body.result) {
      showBoard(answer.body.result);
      setStatus('Updated ' + answer.body.result.now.slice(11) + ' (server time)', false);
    } else if (answer.status === 0) {
      setStatus('The server cannot be reached; trying again.', true);
    } else {
      const message = answer.body && answer.body.message ? answer.body.message : 'error';
      setStatus('The server answered ' + answer.status + ': ' + message, true);
    }
    state.timer = setTimeout(refresh, REFRESH_MS);
  }

  function setStatus(text, isError) {
    const status = byId('status');
    status.textContent = text;
    status.classList.toggle('error', isError);
  }

  // Sign-in ----------------------------------------------------------------------------------

  function showSignIn(message) {
    clearTimeout(state.timer);
    state.request++;
    state.result = null;
    state.inputsShow = '';
    for (const element of document.querySelectorAll('[data-figure]')) element.textContent = '';
    document.querySelector('#devices tbody').replaceChildren();
    for (const id of ['chart-hourly', 'chart-daily', 'chart-platforms']) byId(id).replaceChildren();
    byId('board').hidden = true;
    byId('range').hidden = true;
    byId('sign-out').hidden = true;
    byId('sign-in').hidden = false;
    byId('sign-in-error').textContent = message;
    setStatus('', false);
    byId('token').focus();
  }

  function signIn(event) {
    event.preventDefault();
    const field = byId('token');
    const token = field.value.trim();
    field.value = '';
    if (!token) return;
    keepToken(token);
    byId('sign-in-error').textContent = '';
    setStatus('Signing in…', false);
    refresh();
  }

  function signOut() {
    forgetToken();
    showSignIn('');
  }

  // The range --------------------------------------------------------------------------------

  function pickRange(event) {
    event.preventDefault();
    const from = byId('from').value;
    const to = byId('to').value;
    if (!from || !to) return;
    if (from > to) {
      setStatus('The first day must not be after the last.', true);
      return;
    }
    state.picked = {from, to};
    refresh();
  }

  function thisMonth() {
    state.picked = null;
    refresh();
  }

  // Names for the range's last day and the whole range, as the labels use them.
  function rangeNames(result) {
    const monthStart = result.today.slice(0, 8) + '01';
    const day = result.to === result.today ? 'today' : result.to;
    const range = result.from === monthStart && result.to === result.today ?
        'this month' :
        result.from + ' – ' + result.to;
    return {day, range};
  }

  // The board --------------------------------------------------------------------------------

  function showBoard(result) {
    state.result = result;
    byId('sign-in').hidden = true;
    byId('board').hidden = false;
    byId('range').hidden = false;
    byId('sign-out').hidden = false;
    const names = rangeNames(result);
    showFigures(result.figures, names);
    showRangeInputs(result);
    drawCharts();
    showDevices();
  }

  function showFigures(figures, names) {
    for (const element of document.querySelectorAll('[data-figure]')) {
      const value = figures[element.dataset.figure];
      element.textContent = value === undefined ? '' : String(value);
    }
    byId('label-todayViews').textContent = 'Views ' + names.day;
    byId('label-monthViews').textContent = 'Views ' + names.range;
    byId('label-devices').textContent = 'Devices ' + names.day;
    byId('label-todayEcpm').textContent = 'eCPM ' + names.day;
    byId('label-monthEcpm').textContent = 'eCPM ' + names.range;
    byId('caption-hourly').textContent = 'Views per hour ' + names.day;
    byId('caption-daily').textContent = 'Views per day ' + names.range;
    byId('caption-platforms').textContent = 'Views by ad network ' + names.range;
    byId('head-todayViews').textContent = 'Views ' + names.day;
    byId('head-rangeViews').textContent = 'Views ' + names.range;
  }

  // The inputs follow the range shown only when it changes, so a refresh never undoes what
  // the person is typing.
  function showRangeInputs(result) {
    const shown = result.from + '..' + result.to;
    if (state.inputsShow === shown) return;
    state.inputsShow = shown;
    byId('from').value = result.from;
    byId('to').value = result.to;
  }

  // Charts -----------------------------------------------------------------------------------

  function svgElement(name, attributes, text) {
    const element = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    if (text !== undefined) element.textContent = text;
    return element;
  }

  function emptyChart(svg, width, height) {
    svg.append(svgElement('text', {
      x: width / 2, y: height / 2, 'text-anchor': 'middle', class: 'empty'}, 'No views'));
  }

  // Vertical bars, one per item ({label, value, highlight}); a label is written under every
  // bar that has room for it.
  function columnChart(svg, items) {
    const width = Math.max(svg.clientWidth, 120);
    const height = Math.max(svg.clientHeight, 120);
    svg.replaceChildren();
    svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
    const top = 16, bottom = 20, left = 4;
    const plotHeight = height - top - bottom;
    const max = Math.max(0, ...items.map((item) => item.value));
    svg.append(svgElement('line', {
      x1: left, x2: width, y1: top + plotHeight, y2: top + plotHeight, class: 'axis'}));
    if (max === 0) {
      emptyChart(svg, width, height);
      return;
    }
    svg.append(svgElement('text', {x: left, y: 11}, 'max ' + max));
    const step = (width - left) / items.length;
    const labelEvery = Math.max(1, Math.ceil(34 / step));
    items.forEach((item, index) => {
      const x = left + index * step;
      const barHeight = (item.value / max) * plotHeight;
      const bar = svgElement('rect', {
        x: x + step * 0.15,
        y: top + plotHeight - barHeight,
        width: Math.max(step * 0.7, 1),
        height: barHeight,
        class: item.highlight ? 'bar today' : 'bar',
      });
      bar.append(svgElement('title', {}, item.label + ': ' + item.value));
      svg.append(bar);
      if (index % labelEvery === 0) {
        svg.append(svgElement('text', {
          x: x + step / 2, y: height - 5, 'text-anchor': 'middle'}, item.short || item.label));
      }
    });
  }

  // Horizontal bars with the name on the left and the count on the right.
  function barChart(svg, items) {
    const width = Math.max(svg.clientWidth, 120);
    const rowHeight = 24;
    const shown = items.slice(0, 7);
    // As tall as its rows (and a line for the rest), so a short list leaves no blank panel.
    const height = Math.max(shown.length + (items.length > shown.length ? 1 : 0), 2) * rowHeight + 8;
    svg.setAttribute('height', height);
    svg.replaceChildren();
    svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
    if (shown.length === 0) {
      emptyChart(svg, width, height);
      return;
    }
    const max = Math.max(...shown.map((item) => item.value));
    const nameWidth = Math.min(140, width * 0.35);
    const countWidth = 48;
    const barSpace = width - nameWidth - countWidth;
    shown.forEach((item, index) => {
      const y = index * rowHeight + 4;
      const name = item.label.length > 18 ? item.label.slice(0, 17) + '…' : item.label;
      svg.append(svgElement('text', {x: nameWidth - 6, y: y + 15, 'text-anchor': 'end'}, name));
      const bar = svgElement('rect', {
        x: nameWidth, y: y + 3, width: Math.max((item.value / max) * barSpace, 1), height: 16,
        class: 'bar'});
      bar.append(svgElement('title', {}, item.label + ': ' + item.value));
      svg.append(bar);
      svg.append(svgElement('text', {x: width - 4, y: y + 15, 'text-anchor': 'end', class: 'value'},
                            String(item.value)));
    });
    if (items.length > shown.length) {
      svg.append(svgElement('text', {x: nameWidth, y: shown.length * rowHeight + 18},
                            '+ ' + (items.length - shown.length) + ' more'));
    }
  }

  function drawCharts() {
    const result = state.result;
    if (!result) return;
    const hour = Number(result.now.slice(11, 13));
    columnChart(byId('chart-hourly'), result.hourlyViews.map((views, index) => ({
      label: String(index).padStart(2, '0') + ':00',
      short: String(index),
      value: views,
      highlight: result.to === result.today && index === hour,
    })));
    columnChart(byId('chart-daily'), result.dailyViews.map((day) => ({
      label: day.date,
      short: day.date.slice(8),
      value: day.views,
      highlight: day.date === result.today,
    })));
    barChart(byId('chart-platforms'), result.platforms.map((platform) => ({
      label: platform.appPlatform || '(none)',
      value: platform.views,
    })));
  }

  // Devices ----------------------------------------------------------------------------------

  const NUMERIC = new Set(['todayViews', 'rangeViews', 'rangeEcpm', 'lastReportMs']);

  function compareDevices(a, b) {
    const key = state.sortKey;
    let order;
    if (NUMERIC.has(key)) {
      order = Number(a[key]) - Number(b[key]);
    } else {
      order = String(a[key]).localeCompare(String(b[key]));
    }
    if (order === 0) order = String(a.deviceId).localeCompare(String(b.deviceId));
    return state.descending ? -order : order;
  }

  function matchesFilter(device) {
    if (!state.filter) return true;
    const needle = state.filter.toLowerCase();
    return [device.deviceId, device.phoneBrand, device.phoneType].some(
        (text) => String(text).toLowerCase().includes(needle));
  }

  function cell(text, className) {
    const td = document.createElement('td');
    td.textContent = text;
    if (className) td.className = className;
    return td;
  }

  // Each cell is labelled with its column's heading, which a narrow screen shows beside it.
  function labelCells(row) {
    const headings = document.querySelectorAll('#devices th button');
    row.querySelectorAll('td').forEach((td, index) => {
      if (headings[index]) td.dataset.label = headings[index].textContent;
    });
  }

  function deviceRow(device) {
    const row = document.createElement('tr');
    row.dataset.deviceId = device.deviceId;
    if (device.stale) row.className = 'stale';
    const last = cell(device.lastReport);
    if (device.stale) {
      const badge = document.createElement('span');
      badge.className = 'badge';
      badge.textContent = 'silent';
      badge.title = 'No report for over an hour';
      last.append(badge);
    }
    row.append(
        cell(device.deviceId, 'id'), cell(device.phoneBrand), cell(device.phoneType),
        cell(String(device.todayViews), 'number'), cell(String(device.rangeViews), 'number'),
        cell(device.rangeEcpm, 'number'), last);
    labelCells(row);
    return row;
  }

  function showDevices() {
    const result = state.result;
    if (!result) return;
    const rows = result.devices.filter(matchesFilter).sort(compareDevices).map(deviceRow);
    document.querySelector('#devices tbody').replaceChildren(...rows);
    byId('device-count').textContent = rows.length === result.devices.length ?
        result.devices.length + ' devices' :
        rows.length + ' of ' + result.devices.length + ' devices';
    for (const button of document.querySelectorAll('#devices th button')) {
      const th = button.parentElement;
      if (button.dataset.key === state.sortKey) {
        th.setAttribute('aria-sort', state.descending ? 'descending' : 'ascending');
      } else {
        th.removeAttribute('aria-sort');
      }
    }
  }

  function sortBy(key) {
    if (state.sortKey === key) {
      state.descending = !state.descending;
    } else {
      state.sortKey = key;
      state.descending = NUMERIC.has(key);
    }
    showDevices();
  }

  // Start ------------------------------------------------------------------------------------

  function start() {
    takeTokenFromAddress();
    byId('sign-in-form').addEventListener('submit', signIn);
    byId('sign-out').addEventListener('click', signOut);
    byId('range').addEventListener('submit', pickRange);
    byId('this-month').addEventListener('click', thisMonth);
    byId('filter').addEventListener('input', (event) => {
      state.filter = event.target.value.trim();
      showDevices();
    });
    for (const button of document.querySelectorAll('#devices th button')) {
      button.addEventListener('click', () => sortBy(button.dataset.key));
    }
    let resizing = 0;
    window.addEventListener('resize', () => {
      cancelAnimationFrame(resizing);
      resizing = requestAnimationFrame(drawCharts);
    });
    window.addEventListener('hashchange', () => {
      takeTokenFromAddress();
      refresh();
    });
    document.addEventListener('visibilitychange', () => {
      if (!document.hidden && readToken()) refresh();
    });
    refresh();
  }

  start();
})();
