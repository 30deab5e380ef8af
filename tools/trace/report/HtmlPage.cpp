#include "HtmlPage.h"

namespace zemril_trace {

// The head, the style and the skeleton the script fills in.
const char kHtmlPageStart[] = R"page(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data:">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="generator" content="zemril-gps trace">
<title>zemril-gps trace</title>
<style>
:root { --ink: #1d2327; --soft: #5f6b73; --line: #d5dadd; --panel: #f5f7f8; --warn: #d50000; }
* { box-sizing: border-box; }
body { margin: 0; font: 13px/1.35 "DejaVu Sans", "Segoe UI", Helvetica, Arial, sans-serif; color: var(--ink); background: #fff; }
header { padding: 6px 12px 4px; border-bottom: 1px solid var(--line); }
h1 { font-size: 15px; margin: 0; font-weight: 600; }
h1 #source { font-weight: 400; color: var(--soft); margin-left: 6px; }
h2 { font-size: 13px; margin: 8px 0 4px; }
#counts, .keys { margin: 2px 0 0; color: var(--soft); }
.keys kbd { font: 11px monospace; border: 1px solid var(--line); border-radius: 3px; padding: 0 3px; background: var(--panel); }
#errors { color: var(--warn); margin: 4px 12px; white-space: pre-wrap; }
main { display: flex; align-items: stretch; border-bottom: 1px solid var(--line); }
#picture { flex: 1 1 auto; min-width: 0; position: relative; }
#axis-note { color: var(--soft); padding: 3px 8px 0 12px; font-size: 12px; min-height: 19px; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
#view { position: relative; overflow: hidden; cursor: grab; outline: none; touch-action: none; user-select: none; }
#view:focus-visible { box-shadow: inset 0 0 0 2px #90caf9; }
#view.dragging { cursor: grabbing; }
#view canvas, #view svg { position: absolute; left: 0; top: 0; }
#aside { flex: 0 0 290px; border-left: 1px solid var(--line); background: var(--panel); display: flex; flex-direction: column; min-height: 0; }
#aside h2 { margin: 6px 10px 4px; }
#anomaly-list { list-style: none; margin: 0; padding: 0 6px 6px; overflow-y: auto; flex: 1 1 0; }
#anomaly-list li { font-size: 12px; padding: 3px 5px; border-radius: 3px; cursor: pointer; border-left: 3px solid var(--warn); margin-bottom: 2px; background: #fff; }
#anomaly-list li:hover, #anomaly-list li.current { background: #ffebee; }
#anomaly-list .where { color: var(--soft); font-size: 11px; display: block; }
#anomaly-list .none { border-left-color: #2e7d32; cursor: default; }
#tip { position: fixed; z-index: 3; pointer-events: none; background: #263238; color: #fff; padding: 5px 7px; border-radius: 4px; font: 12px/1.35 "DejaVu Sans Mono", monospace; max-width: 640px; white-space: pre-wrap; box-shadow: 0 2px 6px rgba(0,0,0,.3); }
#tip .where { color: #b0bec5; }
#detail { padding: 4px 12px; min-height: 26px; font: 12px/1.4 "DejaVu Sans Mono", monospace; white-space: pre-wrap; border-bottom: 1px solid var(--line); }
#detail:empty::before { content: "Click a mark to see its line here; its address is then in the page's URL (#event=N)."; color: var(--soft); font-family: "DejaVu Sans", sans-serif; }
#legend { padding: 2px 12px 6px; border-bottom: 1px solid var(--line); }
.group { display: inline-flex; flex-wrap: wrap; align-items: center; gap: 3px; margin: 2px 14px 2px 0; }
.group > button.kind { font-weight: 600; }
#legend button, #ids td.id { font: inherit; color: inherit; background: #fff; border: 1px solid var(--line); border-radius: 3px; padding: 1px 6px; cursor: pointer; }
#legend button.off, #ids tr.off td { opacity: .38; text-decoration: line-through; }
#legend button .count { color: var(--soft); margin-left: 3px; font-size: 11px; }
.swatch { display: inline-block; width: 10px; height: 10px; border-radius: 2px; margin-right: 4px; vertical-align: -1px; }
.swatch.outline { background: #fff; border: 2px solid var(--warn); }
.swatch.undecided { background: repeating-linear-gradient(45deg, #9e9e9e 0 2px, #fff 2px 4px); border: 1px dashed #616161; }
.swatch.band { background: rgba(30,136,229,.16); border: 1px solid rgba(30,136,229,.55); }
.swatch.link { height: 2px; width: 14px; background: #3949ab; vertical-align: 3px; }
#tables { padding: 0 12px 12px; overflow-x: auto; }
#ids { border-collapse: collapse; font-size: 12px; }
#ids th, #ids td { padding: 2px 6px; border-bottom: 1px solid var(--line); text-align: right; white-space: nowrap; }
#ids th { background: var(--panel); font-weight: 600; }
#ids td.name, #ids th.name { text-align: left; }
#ids td.zero { color: #b8c0c5; }
#ids td.bad { color: var(--warn); font-weight: 600; }
#notes { color: var(--soft); margin: 8px 0 0; }
svg text { font: 11px "DejaVu Sans", Helvetica, Arial, sans-serif; fill: var(--ink); }
svg text.sub { fill: var(--soft); font-size: 10px; }
svg text.tick { fill: var(--soft); font-size: 10px; }
svg text.latency { font-size: 10px; fill: #283593; paint-order: stroke; stroke: #fff; stroke-width: 3px; }
svg text.rule-label { font-size: 10px; paint-order: stroke; stroke: #fff; stroke-width: 3px; }
@media (max-width: 900px) { main { flex-direction: column; } #aside { flex-basis: auto; max-height: 240px; border-left: 0; border-top: 1px solid var(--line); } }
</style>
</head>
<body>
<header>
<h1>zemril-gps trace<span id="source"></span></h1>
<p id="counts"></p>
<p class="keys">Zoom: wheel, <kbd>+</kbd> <kbd>-</kbd> &middot; pan: drag, shift+wheel, <kbd>&larr;</kbd> <kbd>&rarr;</kbd> &middot; lanes: drag, <kbd>&uarr;</kbd> <kbd>&darr;</kbd> &middot; whole log: <kbd>0</kbd> &middot; anomalies: <kbd>n</kbd> <kbd>p</kbd> &middot; legend entries hide and show</p>
</header>
<pre id="errors" hidden></pre>
<noscript><p>This page draws the story with its script, which the browser did not run.</p></noscript>
<main>
<section id="picture">
<div id="axis-note"></div>
<div id="view" tabindex="0" aria-label="the story on a time axis"><svg id="svg" xmlns="http://www.w3.org/2000/svg"></svg><canvas id="canvas"></canvas></div>
</section>
<aside id="aside"><h2 id="anomaly-title">Anomalies</h2><ol id="anomaly-list"></ol></aside>
</main>
<div id="tip" hidden></div>
<div id="detail"></div>
<section id="legend"><h2>Legend</h2><div id="legend-kinds"></div><div id="legend-ids"></div></section>
<section id="tables"><h2>Per message id</h2><table id="ids"></table><p id="notes"></p></section>
)page";

// The script: reads the data, lays out the lanes, draws what is on screen.
const char kHtmlPageEnd[] = R"page(<script>
'use strict';
(function () {
const begun = performance.now();
const $ = (id) => document.getElementById(id);
const errors = $('errors');
function fail(message) {
  errors.hidden = false;
  errors.textContent += message + '\n';
}
window.addEventListener('error', (e) => fail(String(e.message)));

const data = JSON.parse($('trace-data').textContent);
const events = data.events;
const summary = data.summary;
const N = events.length;
const SVGNS = 'http://www.w3.org/2000/svg';

// ---- What each mark is: its colour class (kind and outcome), its colour and shape.
// The legend's entries, by kind: [class, words, colour].
const KINDS = [
  ['request', 'requests', [
    ['request-accepted', 'accepted', '#2e7d32'],
    ['request-refused', 'refused', '#c62828'],
    ['request-not-sent', 'not sent (no connection)', '#ef6c00'],
    ['request-invalid-length', 'invalid length', '#8e24aa'],
    ['request-undecided', 'undecided', '#9e9e9e']]],
  ['indication', 'indications', [
    ['indication-forwarded', 'forwarded', '#1565c0'],
    ['indication-decoded', 'decoded (its state beside it)', '#00897b'],
    ['indication-unknown', 'unknown id', '#ad1457'],
    ['indication-dropped', 'dropped (no callback)', '#f9a825'],
    ['indication-undecided', 'undecided', '#9e9e9e']]],
  ['response', 'responses', [
    ['response-paired', 'paired with its request', '#3949ab'],
    ['response-unpaired', 'answers no request in the log', '#7986cb']]],
  ['unanswered', 'unanswered', [['unanswered', 'no response', '#d84315']]],
  ['open', 'GpsOpen', [
    ['open-opened', 'opened', '#37474f'],
    ['open-failed', 'failed', '#c62828'],
    ['open-undecided', 'undecided', '#9e9e9e']]],
  ['close', 'GpsClose', [
    ['close-closed', 'closed', '#37474f'],
    ['close-undecided', 'undecided', '#9e9e9e']]],
  ['register', 'RegisterCallback', [
    ['register-registered', 'registered', '#546e7a'],
    ['register-refused', 'already registered', '#c62828']]],
  ['binding', 'binding', [
    ['binding', 'created, loaded, released', '#90a4ae'],
    ['binding-failed', 'no client library, entry point missing', '#c62828'],
    ['binding-undecided', 'Init undecided', '#9e9e9e']]],
  ['crash', 'crashes', [['crash', 'process crashed', '#b71c1c']]],
  ['dropped', 'dropped lines', [['dropped', 'logd dropped lines', '#ff8f00']]],
  ['clock-step', 'clock steps', [['clock-step', 'the clock went back', '#6d4c41']]],
  ['boot', 'boots', [['boot', 'a boot ends', '#212121']]],
  ['incomplete', 'dumps cut short', [['incomplete', 'the log is incomplete', '#8d6e63']]],
];
const COLOUR = {};
for (const [, , entries] of KINDS) for (const [cls, , colour] of entries) COLOUR[cls] = colour;
// [width, height, corner radius]
const SHAPE = {
  request: [8, 14, 1], response: [8, 8, 2], indication: [9, 9, 4.5], unanswered: [8, 14, 1],
  open: [5, 18, 1], close: [5, 18, 1], register: [7, 10, 1], binding: [6, 6, 0],
  crash: [12, 18, 2], dropped: [10, 10, 0], 'clock-step': [10, 14, 0], boot: [10, 14, 0],
  incomplete: [10, 14, 0],
};
const OUTCOME = {
  request: { accepted: 'accepted', refused: 'refused', 'no-connection': 'not-sent',
             'invalid-length': 'invalid-length', undecided: 'undecided' },
  indication: { forwarded: 'forwarded', decoded: 'decoded', 'unknown-id': 'unknown',
                'no-callback': 'dropped', undecided: 'undecided' },
};
function colourClass(e) {
  switch (e.event) {
    case 'request': return 'request-' + (OUTCOME.request[e.outcome] || 'undecided');
    case 'indication': return 'indication-' + (OUTCOME.indication[e.fate] || 'undecided');
    case 'response': return e.request_line ? 'response-paired' : 'response-unpaired';
    case 'open':
      return e.outcome === 'opened' ? 'open-opened'
          : e.outcome === 'undecided' ? 'open-undecided' : 'open-failed';
    case 'close': return e.outcome === 'closed' ? 'close-closed' : 'close-undecided';
    case 'register': return e.outcome === 'registered' ? 'register-registered' : 'register-refused';
    case 'binding':
      return e.step === 'no-client-library' || e.step === 'entry-point-missing' ? 'binding-failed'
          : e.step === 'undecided' ? 'binding-undecided' : 'binding';
    default: return e.event;
  }
}
// A decoded 4101's state, written beside its mark.
function stateLabel(e) {
  if (e.event !== 'indication' || e.fate !== 'decoded') return '';
  if (e.state) return e.state;
  return e.reason ? 'state ?' : 'no state';
}
const classOf = events.map(colourClass);

// ---- Words, as the text report writes them.
function duration(seconds) {
  if (!(seconds >= 0)) return 'an unknown time';
  if (seconds < 1) return (seconds * 1000).toFixed(1) + ' ms';
  if (seconds < 120) return seconds.toFixed(1) + ' s';
  const whole = Math.round(seconds);
  if (whole < 3600) return Math.floor(whole / 60) + ' min ' + (whole % 60) + ' s';
  if (whole < 2 * 86400) return Math.floor(whole / 3600) + ' h ' + Math.floor(whole / 60) % 60 + ' min';
  return Math.floor(whole / 86400) + ' d ' + Math.floor(whole / 3600) % 24 + ' h';
}
function pidWords(e) {
  if (e.pid === null || e.pid === undefined) return '-';
  return String(e.pid) + (e.process > 1 ? '#' + e.process : '');
}
function partName(part) {
  return part && summary.parts && summary.parts[part] ? summary.parts[part] : 'part ' + part;
}
function where(e) {
  return 'line ' + e.line + (e.part ? ' of ' + partName(e.part) : '');
}
// The event's line of the text report: time, pid, tid, what happened.
function eventLine(e) {
  return (e.time || '-') + '  ' + pidWords(e) + '  ' + (e.tid === null ? '-' : e.tid) + '  ' +
      (e.update ? '(decided later) ' : '') + e.text;
}

// ---- The time axis: seconds from the first event's time on the stream's running clock,
// across clock steps; an event without a time sits where the one before it does. A log
// without times is drawn in the story's order.
const timed = events.some((e) => e.t !== undefined);
const at = new Float64Array(N);
{
  let last = 0;
  for (let i = 0; i < N; ++i) {
    const e = events[i];
    if (!timed) at[i] = i;
    else if (e.t !== undefined) last = at[i] = e.t;
    else at[i] = last;
  }
}

// ---- Lanes: the log's own events, then per boot, per process, a lane per thread, named
// by what the thread did.
const processes = new Map();  // key -> {boot, pid, process, threads: Map(tid -> lane)}
const processOrder = [];
function processKey(e) { return (e.boot || 0) + '/' + e.pid + '/' + (e.process || 1); }
const requestAt = new Map();  // process/part/line -> index of the request
for (let i = 0; i < N; ++i) {
  const e = events[i];
  if (e.event === 'request') {
    const key = processKey(e) + '/' + (e.part || 0) + '/' + e.line;
    if (!requestAt.has(key)) requestAt.set(key, i);
  }
}
function requestOf(e) {
  if (!e.request_line) return -1;
  const r = requestAt.get(processKey(e) + '/' + (e.request_part || 0) + '/' + e.request_line);
  return r === undefined ? -1 : r;
}
const laneOf = new Int32Array(N);
const logLane = { type: 'log', events: [], label: 'the log', sub: 'clock steps, boots, dumps cut short' };
const ROLE_ORDER = { caller: 0, sender: 1, delivery: 2, other: 3 };
for (let i = 0; i < N; ++i) {
  const e = events[i];
  if (e.pid === null || e.pid === undefined) {
    logLane.events.push(i);
    continue;
  }
  const key = processKey(e);
  let p = processes.get(key);
  if (!p) {
    p = { key, boot: e.boot || 0, pid: e.pid, process: e.process || 1, threads: new Map(), first: i };
    processes.set(key, p);
    processOrder.push(p);
  }
  let tid = e.tid;
  // An unanswered request has no thread of its own: it sits on its request's.
  if (e.event === 'unanswered') {
    const r = requestOf(e);
    tid = r >= 0 ? events[r].tid : null;
  }
  const tkey = tid === null ? '-' : String(tid);
  let lane = p.threads.get(tkey);
  if (!lane) {
    lane = { type: 'thread', tid, process: p, events: [], kinds: new Set(), first: i };
    p.threads.set(tkey, lane);
  }
  lane.events.push(i);
  lane.kinds.add(e.event);
}
function roleOf(lane) {
  const k = lane.kinds;
  if (k.has('indication') || k.has('response')) return 'delivery';
  if (k.has('open') || k.has('close') || k.has('register') || k.has('binding')) return 'caller';
  if (k.has('request')) return 'sender';
  return 'other';
}
const ROLE_WORDS = { delivery: "client library's thread", caller: "caller's thread",
                     sender: 'sender', other: 'thread' };
const DOINGS = [['binding', 'binding'], ['open', 'opens'], ['close', 'closes'],
                ['register', 'registers'], ['request', 'sends'], ['indication', 'indications'],
                ['response', 'responses'], ['unanswered', 'unanswered'], ['crash', 'crashed'],
                ['dropped', 'lines dropped']];
const boots = [...new Set(processOrder.map((p) => p.boot))].sort((a, b) => a - b);
const lanes = [];
const LANE_H = 26, HEAD_H = 20;
let contentH = 0;
function addLane(lane, h) {
  lane.y = contentH;
  lane.h = h;
  lane.index = lanes.length;
  lanes.push(lane);
  contentH += h;
}
if (logLane.events.length) addLane(logLane, LANE_H);
for (const boot of boots) {
  if (boots.length > 1 || boot !== 0) {
    addLane({ type: 'boot', events: [], label: boot === 0 ? 'the last boot' : 'the boot before (' + boot + ')' }, HEAD_H);
  }
  for (const p of processOrder) {
    if (p.boot !== boot) continue;
    const head = { type: 'process', events: [], process: p,
                   label: 'pid ' + p.pid + (p.process > 1 ? ' #' + p.process + ' (a new process with that pid)' : '') };
    addLane(head, HEAD_H);
    p.head = head;
    const threads = [...p.threads.values()];
    for (const t of threads) t.role = roleOf(t);
    threads.sort((a, b) => ROLE_ORDER[a.role] - ROLE_ORDER[b.role] || a.first - b.first);
    for (const t of threads) {
      // Without thread ids, a process's events are on one lane, whatever thread logged them.
      t.label = t.tid === null ? 'its threads, untold apart' : ROLE_WORDS[t.role];
      t.sub = (t.tid === null ? 'no thread ids' : 'tid ' + t.tid) + ': ' +
          DOINGS.filter(([k]) => t.kinds.has(k)).map(([, w]) => w).join(', ');
      addLane(t, LANE_H);
    }
    p.top = head.y + head.h;
    p.bottom = contentH;
  }
}
for (const lane of lanes) {
  for (const i of lane.events) laneOf[i] = lane.index;
  lane.events.sort((a, b) => at[a] - at[b] || a - b);
  lane.at = Float64Array.from(lane.events, (i) => at[i]);
}

// ---- Connections, GpsOpen to GpsClose, per process; links, response to request.
const bands = [];
{
  const openAt = new Map();
  const lastOf = new Map();
  for (let i = 0; i < N; ++i) {
    const e = events[i];
    if (e.pid === null || e.pid === undefined) continue;
    const key = processKey(e);
    lastOf.set(key, i);
    const open = openAt.get(key);
    if (e.event === 'close' && open !== undefined) {
      bands.push({ from: open, to: i, closed: e.outcome === 'closed' });
      openAt.delete(key);
    } else if (e.event === 'open' && e.outcome === 'opened') {
      if (open !== undefined) bands.push({ from: open, to: i, closed: false, reopened: true });
      openAt.set(key, i);
    }
  }
  for (const [key, open] of openAt) bands.push({ from: open, to: lastOf.get(key), closed: false, toEnd: true });
}
const links = [];
for (let i = 0; i < N; ++i) {
  const e = events[i];
  if (e.event !== 'response' && e.event !== 'unanswered') continue;
  const r = requestOf(e);
  if (r < 0) continue;
  const label = e.event === 'response'
      ? (e.latency_us !== undefined ? duration(e.latency_us / 1e6) : 'latency unknown')
      : (e.waited_ms !== undefined ? 'no response in ' + duration(e.waited_ms / 1000) : 'no response');
  links.push({ from: r, to: i, label, unanswered: e.event === 'unanswered' });
}

// ---- What is hidden: kinds, colour classes, ids, the bands and the links.
const hidden = new Set();
const idKeyOf = events.map((e) => (e.id !== undefined && e.id !== null ? 'id:' + e.id : ''));
function isHidden(i) {
  return hidden.size > 0 &&
      (hidden.has(events[i].event) || hidden.has(classOf[i]) || hidden.has(idKeyOf[i]));
}
// The style a mark is drawn in, as a number: its class, outline and edge.
const classIndex = new Map(Object.keys(COLOUR).map((c, k) => [c, k]));
const styleOf = Int32Array.from(events, (e, i) =>
    ((classIndex.get(classOf[i]) || 0) << 2) | (e.anomaly ? 2 : 0) | (e.reason ? 1 : 0));
const STYLES = classIndex.size << 2;

// ---- The view: the window of the axis shown, and how far down the lanes are scrolled.
const LABEL_W = 178, AXIS_H = 30, PAD_R = 14;
const view = $('view');
const canvas = $('canvas');
const svg = $('svg');
const ctx = canvas.getContext('2d');
let lo = 0, hi = 1;
{
  let min = Infinity, max = -Infinity;
  for (let i = 0; i < N; ++i) { min = Math.min(min, at[i]); max = Math.max(max, at[i]); }
  if (!(min <= max)) { min = 0; max = 1; }
  const span = max - min;
  const pad = span > 0 ? span * 0.03 : (timed ? 0.001 : 1);
  lo = min - pad;
  hi = max + pad;
}
const whole = [lo, hi];
const MIN_SPAN = timed ? 1e-6 : 2;
let t0 = lo, t1 = hi, yOff = 0;
let width = 0, height = 0, plotW = 1;
let selected = -1;
let forceCanvas = false;
const SVG_LIMIT = 1500;

function X(t) { return LABEL_W + (t - t0) / (t1 - t0) * plotW; }
function T(x) { return t0 + (x - LABEL_W) / plotW * (t1 - t0); }
function laneTop(lane) { return AXIS_H + lane.y - yOff; }
function laneMid(lane) { return laneTop(lane) + lane.h / 2; }
function clampView() {
  const span = Math.max(MIN_SPAN, Math.min(t1 - t0, (whole[1] - whole[0]) * 4));
  const mid = (t0 + t1) / 2;
  t0 = mid - span / 2;
  t1 = mid + span / 2;
  const maxY = Math.max(0, contentH - (height - AXIS_H));
  yOff = Math.max(0, Math.min(yOff, maxY));
}
function lowerBound(a, v) {
  let l = 0, h = a.length;
  while (l < h) { const m = (l + h) >> 1; if (a[m] < v) l = m + 1; else h = m; }
  return l;
}

// ---- Two ways of drawing one picture: SVG elements while few marks are on screen, which
// the page keeps as its record of what is drawn (each mark's class and line), and a canvas
// when many are.
function svgEl(name, attrs, parent) {
  const el = document.createElementNS(SVGNS, name);
  for (const k in attrs) if (attrs[k] !== undefined && attrs[k] !== null) el.setAttribute(k, attrs[k]);
  (parent || svg).appendChild(el);
  return el;
}
function num(v) { return Math.round(v * 100) / 100; }
const svgDraw = {
  rect(x, y, w, h, rx, fill, stroke, dash, attrs) {
    return svgEl('rect', Object.assign({ x: num(x), y: num(y), width: num(w), height: num(h),
      rx: rx || undefined, fill, stroke: stroke || undefined, 'stroke-width': stroke ? 2 : undefined,
      'stroke-dasharray': dash ? '3 2' : undefined }, attrs));
  },
  line(x1, y1, x2, y2, stroke, widthPx, dash, attrs) {
    return svgEl('line', Object.assign({ x1: num(x1), y1: num(y1), x2: num(x2), y2: num(y2), stroke,
      'stroke-width': widthPx, 'stroke-dasharray': dash ? '4 3' : undefined }, attrs));
  },
  text(x, y, words, cls, anchor, attrs) {
    const el = svgEl('text', Object.assign({ x: num(x), y: num(y), class: cls, 'text-anchor': anchor }, attrs));
    el.textContent = words;
    return el;
  },
};
// On the canvas, shapes of one style go into one path, filled or stroked once when a layer
// of the picture is done (flush): tens of thousands of marks in a few calls.
const batches = new Map();
const texts = [];
function batch(kind, style, widthPx, dash) {
  const key = kind + style + widthPx + (dash ? 'd' : '');
  let b = batches.get(key);
  if (!b) {
    b = { kind, style, widthPx, dash, path: new Path2D() };
    batches.set(key, b);
  }
  return b.path;
}
const canvasDraw = {
  rect(x, y, w, h, rx, fill, stroke, dash) {
    const add = (path) => { if (rx && path.roundRect) path.roundRect(x, y, w, h, rx); else path.rect(x, y, w, h); };
    if (fill && fill !== 'none') add(batch('fill', fill, 0, false));
    if (stroke) add(batch('stroke', stroke, dash ? 1 : 1.5, dash));
  },
  line(x1, y1, x2, y2, stroke, widthPx, dash) {
    const path = batch('stroke', stroke, widthPx, dash);
    path.moveTo(x1, y1);
    path.lineTo(x2, y2);
  },
  text(x, y, words, cls, anchor) { texts.push([x, y, words, cls, anchor]); },
  flush() {
    for (const b of batches.values()) {
      if (b.kind === 'fill') {
        ctx.fillStyle = b.style;
        ctx.fill(b.path);
      } else {
        ctx.strokeStyle = b.style;
        ctx.lineWidth = b.widthPx;
        ctx.setLineDash(b.dash ? [3, 2] : []);
        ctx.stroke(b.path);
      }
    }
    ctx.setLineDash([]);
    batches.clear();
    ctx.font = '10px "DejaVu Sans", sans-serif';
    ctx.lineWidth = 3;
    for (const [x, y, words, cls, anchor] of texts) {
      ctx.textAlign = anchor === 'middle' ? 'center' : anchor === 'end' ? 'right' : 'left';
      ctx.strokeStyle = '#fff';
      ctx.strokeText(words, x, y);
      ctx.fillStyle = cls === 'latency' ? '#283593' : '#1d2327';
      ctx.fillText(words, x, y);
    }
    texts.length = 0;
  },
};
svgDraw.flush = () => {};

function markAttrs(i) {
  const e = events[i];
  return { class: 'mark ' + classOf[i] + (e.anomaly ? ' anomaly' : '') + (e.reason ? ' undecided' : ''),
           'data-i': i, 'data-event': e.event, 'data-line': e.line, 'data-part': e.part || 0,
           'data-id': e.id === null ? undefined : e.id, 'data-state': e.state || undefined };
}
function markBox(i) {
  const s = SHAPE[events[i].event] || [8, 8, 0];
  const x = X(at[i]);
  const y = laneMid(lanes[laneOf[i]]);
  return [x - s[0] / 2, y - s[1] / 2, s[0], s[1], s[2], x, y];
}
// An undecided outcome has a dashed edge; an anomaly a red ring around it.
function drawMark(d, i) {
  const e = events[i];
  const [x, y, w, h, rx] = markBox(i);
  d.rect(x, y, w, h, rx, COLOUR[classOf[i]], e.reason ? '#424242' : null, !!e.reason,
         d === svgDraw ? markAttrs(i) : null);
  if (e.anomaly) {
    d.rect(x - 3, y - 3, w + 6, h + 6, rx ? rx + 3 : 1, 'none', '#d50000', false,
           d === svgDraw ? { class: 'outline', 'data-i': i } : null);
  }
}

// Which events of a lane are in [a, b].
function visibleRange(lane, a, b) {
  return [lowerBound(lane.at, a), lowerBound(lane.at, b + 1e-12 * Math.abs(b))];
}
function laneVisible(lane) {
  const top = laneTop(lane);
  return top + lane.h > AXIS_H && top < height;
}

function niceStep(span, target) {
  const raw = span / Math.max(1, target);
  const p = Math.pow(10, Math.floor(Math.log10(raw)));
  for (const m of [1, 2, 5, 10]) if (m * p >= raw) return m * p;
  return 10 * p;
}
function tickWords(t, step) {
  if (!timed) return 'event ' + Math.round(t + 1);
  const digits = Math.max(0, Math.min(6, -Math.floor(Math.log10(step) + 1e-9)));
  return (t < 0 ? '\u2212' : '+') + Math.abs(t).toFixed(digits) + ' s';
}

let drawnMarks = 0;
function render() {
  const started = performance.now();
  const box = view.getBoundingClientRect();
  width = Math.max(320, Math.floor(box.width));
  plotW = Math.max(40, width - LABEL_W - PAD_R);
  clampView();
  const dpr = window.devicePixelRatio || 1;
  if (canvas.width !== Math.round(width * dpr) || canvas.height !== Math.round(height * dpr)) {
    canvas.width = Math.round(width * dpr);
    canvas.height = Math.round(height * dpr);
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
  }
  svg.setAttribute('width', width);
  svg.setAttribute('height', height);
  svg.setAttribute('viewBox', '0 0 ' + width + ' ' + height);
  // The canvas lies over the SVG, drawing only within the lanes, right of their names.
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  ctx.clearRect(0, 0, width, height);
  ctx.save();
  ctx.beginPath();
  ctx.rect(LABEL_W, AXIS_H, width - LABEL_W, height - AXIS_H);
  ctx.clip();
  while (svg.firstChild) svg.removeChild(svg.firstChild);
  const clip = svgEl('clipPath', { id: 'names' }, svgEl('defs', {}));
  svgEl('rect', { x: 0, y: 0, width: LABEL_W - 6, height }, clip);

  // What is on screen, lane by lane, with a margin for the marks' width.
  const margin = (t1 - t0) * 8 / plotW;
  const shown = [];
  let count = 0;
  for (const lane of lanes) {
    if (!laneVisible(lane) || !lane.events.length) continue;
    const [a, b] = visibleRange(lane, t0 - margin, t1 + margin);
    if (b > a) { shown.push([lane, a, b]); count += b - a; }
  }
  const d = forceCanvas || count > SVG_LIMIT ? canvasDraw : svgDraw;
  document.body.dataset.renderer = d === svgDraw ? 'svg' : 'canvas';

  // Lanes: stripes and names.
  for (const lane of lanes) {
    if (!laneVisible(lane)) continue;
    const top = laneTop(lane);
    const fill = lane.type === 'thread' ? (lane.index % 2 ? '#fafbfb' : '#fff')
        : lane.type === 'log' ? '#fbf8f6' : '#eef1f3';
    svgDraw.rect(0, top, width, lane.h, 0, fill, null, false, { class: 'lane ' + lane.type });
    const names = { 'data-lane': lane.index, 'clip-path': 'url(#names)' };
    if (lane.type === 'thread' || lane.type === 'log') {
      svgDraw.text(8, top + 11, lane.label, 'lane-name', 'start', names);
      svgDraw.text(8, top + 22, lane.sub, 'sub', 'start', { 'clip-path': 'url(#names)' });
    } else {
      svgDraw.text(4, top + 14, lane.label, 'lane-name head', 'start', Object.assign({ 'font-weight': 600 }, names));
    }
  }
  svgDraw.line(LABEL_W - 0.5, AXIS_H, LABEL_W - 0.5, height, '#d5dadd', 1, false);

  // Connections: a band over their process's lanes.
  if (!hidden.has('connection')) {
    for (const band of bands) {
      const a = at[band.from], b = at[band.to];
      if (b < t0 - margin || a > t1 + margin) continue;
      const p = processes.get(processKey(events[band.from]));
      const top = AXIS_H + p.top - yOff, bottom = AXIS_H + p.bottom - yOff;
      if (bottom < AXIS_H || top > height) continue;
      const x1 = Math.max(LABEL_W, X(a)), x2 = Math.min(width, Math.max(X(b), X(a) + 2));
      if (x2 <= LABEL_W) continue;
      d.rect(x1, top + 1, Math.max(2, x2 - x1), bottom - top - 2, 0, 'rgba(30,136,229,0.10)',
             null, false, d === svgDraw ? { class: 'band connection' + (band.toEnd ? ' to-end' : ''),
             'data-open': band.from, 'data-close': band.toEnd ? undefined : band.to } : null);
      d.line(x1, top + 1, x1, bottom - 1, 'rgba(30,136,229,0.55)', 1, false);
      if (!band.toEnd && X(b) <= width) d.line(X(b), top + 1, X(b), bottom - 1, 'rgba(30,136,229,0.55)', 1, false);
    }
  }

  d.flush();
  // Rules: a crash and dropped lines across their process, the log's own events across all.
  for (const [lane, a, b] of shown) {
    for (let k = a; k < b; ++k) {
      const i = lane.events[k];
      const e = events[i];
      const ruled = e.event === 'crash' || e.event === 'dropped' || lane.type === 'log';
      if (!ruled || isHidden(i)) continue;
      const x = X(at[i]);
      let top = AXIS_H, bottom = height;
      if (lane.type !== 'log') {
        const p = lane.process;
        top = AXIS_H + p.top - yOff;
        bottom = AXIS_H + p.bottom - yOff;
      }
      d.line(x, top, x, bottom, COLOUR[classOf[i]], e.event === 'dropped' ? 1 : 1.5, e.event !== 'crash',
             d === svgDraw ? { class: 'rule ' + classOf[i], 'data-i': i } : null);
    }
  }

  d.flush();
  // Links: a response to its request, the latency on it. On the canvas, a link on the
  // pixels of one drawn already is not drawn again.
  const linked = new Map();
  if (!hidden.has('link')) {
    let labels = 0;
    for (let k = 0; k < links.length; ++k) {
      const link = links[k];
      if (isHidden(link.from) || isHidden(link.to)) continue;
      const a = at[link.from], b = at[link.to];
      if (Math.max(a, b) < t0 - margin || Math.min(a, b) > t1 + margin) continue;
      const la = lanes[laneOf[link.from]], lb = lanes[laneOf[link.to]];
      if (!laneVisible(la) && !laneVisible(lb)) continue;
      const x1 = X(a), y1 = laneMid(la), x2 = X(b), y2 = laneMid(lb);
      const colour = link.unanswered ? COLOUR.unanswered : COLOUR['response-paired'];
      if (d === svgDraw) {
        const g = svgEl('g', { class: 'link' + (link.unanswered ? ' unanswered' : ''),
                               'data-request': link.from, 'data-to': link.to,
                               'data-request-line': events[link.from].line,
                               'data-line': events[link.to].line });
        svgEl('line', { x1: num(x1), y1: num(y1), x2: num(x2), y2: num(y2), stroke: colour,
                        'stroke-width': 1.5, 'stroke-dasharray': link.unanswered ? '4 3' : undefined }, g);
        const long = Math.hypot(x2 - x1, y2 - y1) >= 36;
        if (long || k === selectedLink) {
          const el = svgEl('text', { x: num((x1 + x2) / 2 + 3), y: num((y1 + y2) / 2 - 3), class: 'latency' }, g);
          el.textContent = link.label;
        }
      } else {
        const lanesKey = laneOf[link.from] * lanes.length + laneOf[link.to];
        const pixels = Math.round(x1) * 65536 + Math.round(x2);
        if (linked.get(lanesKey) === pixels) continue;
        linked.set(lanesKey, pixels);
        d.line(x1, y1, x2, y2, colour, 1, link.unanswered);
        if (Math.hypot(x2 - x1, y2 - y1) >= 60 && labels < 300) {
          d.text((x1 + x2) / 2 + 3, (y1 + y2) / 2 - 3, link.label, 'latency', 'start');
          ++labels;
        }
      }
    }
  }

  d.flush();
  // Marks, and a decoded state beside its mark. On a canvas, a mark on the pixel of one of
  // its colour drawn before it in its lane is the same dot.
  drawnMarks = 0;
  for (const [lane, a, b] of shown) {
    const lastX = new Int32Array(STYLES).fill(-1);
    for (let k = a; k < b; ++k) {
      const i = lane.events[k];
      if (isHidden(i)) continue;
      if (d === canvasDraw) {
        const px = Math.round(X(at[i]));
        if (lastX[styleOf[i]] === px) continue;
        lastX[styleOf[i]] = px;
      }
      drawMark(d, i);
      ++drawnMarks;
      if (d !== svgDraw) continue;
      // Words beside a mark, where the next mark leaves room for them.
      const x = X(at[i]);
      const room = k + 1 < lane.events.length ? X(lane.at[k + 1]) - x : width;
      const state = stateLabel(events[i]);
      if (state && room > 8 + state.length * 6.5) svgDraw.text(x + 7, laneMid(lane) - 4, state, 'sub state', 'start');
      if (lane.type === 'log') {
        const words = events[i].event === 'clock-step'
            ? 'clock back ' + duration(events[i].back_ms / 1000) : events[i].event;
        const left = x + 8 + words.length * 6 > width - PAD_R;
        svgDraw.text(left ? x - 8 : x + 8, laneMid(lane) + 4, words, 'rule-label', left ? 'end' : 'start');
      }
    }
  }
  if (selected >= 0 && !isHidden(selected) && laneVisible(lanes[laneOf[selected]])) {
    const [x, y, w, h] = markBox(selected);
    d.rect(x - 4, y - 4, w + 8, h + 8, 3, 'none', '#0d47a1', false,
           d === svgDraw ? { class: 'selection', 'data-i': selected } : null);
  }
  d.flush();
  ctx.restore();

  // The axis, over the lanes' names' corner.
  svgDraw.rect(0, 0, width, AXIS_H, 0, '#fff', null, false, { class: 'axis' });
  svgDraw.line(LABEL_W, AXIS_H - 0.5, width - PAD_R, AXIS_H - 0.5, '#90a4ae', 1, false);
  const step = niceStep(t1 - t0, plotW / 95);
  for (let t = Math.ceil(t0 / step) * step; t <= t1; t += step) {
    const x = X(t);
    if (x < LABEL_W || x > width - PAD_R) continue;
    svgDraw.line(x, AXIS_H - 5, x, AXIS_H, '#90a4ae', 1, false);
    svgDraw.line(x, AXIS_H, x, height, 'rgba(144,164,174,0.18)', 1, false);
    svgDraw.text(x, AXIS_H - 9, tickWords(t, step), 'tick', 'middle');
  }
  svgDraw.text(8, 12, timed ? 'seconds from the first event' : 'the story\u2019s order', 'tick', 'start');
  if (contentH > height - AXIS_H) {
    const first = lanes.find((l) => laneTop(l) + l.h > AXIS_H);
    svgDraw.text(8, 25, 'lanes from ' + (first ? first.index + 1 : 1) + ' of ' + lanes.length + ' (drag, \u2191 \u2193)', 'sub', 'start');
  }

  document.body.dataset.drawn = drawnMarks;
  document.body.dataset.view = t0 + ',' + t1;
  document.body.dataset.renderMs = (performance.now() - started).toFixed(1);
}

let pending = false;
function redraw() {
  if (pending) return;
  pending = true;
  requestAnimationFrame(() => { pending = false; render(); });
}

// ---- The height of the picture: every lane, within most of the window.
function layout() {
  height = Math.max(200, Math.min(AXIS_H + contentH + 4, Math.round(window.innerHeight * 0.62)));
  view.style.height = height + 'px';
}

// ---- Pointing at marks.
function hit(x, y) {
  const lane = lanes.find((l) => laneVisible(l) && y >= laneTop(l) && y < laneTop(l) + l.h);
  if (!lane || x < LABEL_W) return { lane };
  let best = -1, bestD = 7;
  if (lane.events.length) {
    const k = lowerBound(lane.at, T(x));
    for (let j = k - 1; j >= 0 && X(lane.at[j]) > x - 8; --j) {
      const i = lane.events[j];
      if (!isHidden(i) && Math.abs(X(at[i]) - x) < bestD) { best = i; bestD = Math.abs(X(at[i]) - x); }
    }
    for (let j = k; j < lane.events.length && X(lane.at[j]) < x + 8; ++j) {
      const i = lane.events[j];
      if (!isHidden(i) && Math.abs(X(at[i]) - x) < bestD) { best = i; bestD = Math.abs(X(at[i]) - x); }
    }
  }
  if (best >= 0) return { lane, event: best };
  if (lane.process && !hidden.has('connection')) {
    const t = T(x);
    const band = bands.find((b) => processes.get(processKey(events[b.from])) === lane.process &&
                                   at[b.from] <= t && t <= at[b.to]);
    if (band) return { lane, band };
  }
  return { lane };
}
function bandWords(band) {
  const a = events[band.from], b = events[band.to];
  const span = duration(at[band.to] - at[band.from]);
  if (band.toEnd) return 'connection of pid ' + pidWords(a) + ': GpsOpen at ' + where(a) + ', no GpsClose after it in the log';
  return 'connection of pid ' + pidWords(a) + ': GpsOpen at ' + where(a) + ' to ' +
      (band.reopened ? 'the GpsOpen at ' : 'GpsClose at ') + where(b) + (timed ? ', ' + span : '');
}
const tip = $('tip');
function showTip(clientX, clientY, lines) {
  tip.textContent = '';
  for (const [cls, words] of lines) {
    const el = document.createElement('div');
    if (cls) el.className = cls;
    el.textContent = words;
    tip.appendChild(el);
  }
  tip.hidden = false;
  const w = tip.offsetWidth, h = tip.offsetHeight;
  tip.style.left = Math.min(window.innerWidth - w - 4, clientX + 14) + 'px';
  tip.style.top = (clientY + 16 + h > window.innerHeight ? clientY - h - 8 : clientY + 16) + 'px';
}
function hover(clientX, clientY) {
  const box = view.getBoundingClientRect();
  const h = hit(clientX - box.left, clientY - box.top);
  if (h.event !== undefined) {
    const e = events[h.event];
    showTip(clientX, clientY, [['where', where(e) + (e.anomaly ? ' \u00b7 anomaly' : '')], ['', eventLine(e)]]);
  } else if (h.band) {
    showTip(clientX, clientY, [['', bandWords(h.band)]]);
  } else {
    tip.hidden = true;
  }
}

// ---- Selecting an event, and going to one: the address #event=N (its place in the
// story, as the N-th line of the JSON report) or #line=N[&part=P].
let selectedLink = -1;
const detail = $('detail');
function select(i, focus) {
  selected = i;
  selectedLink = links.findIndex((l) => l.from === i || l.to === i);
  detail.textContent = '';
  if (i >= 0) {
    const e = events[i];
    detail.textContent = where(e) + (e.anomaly ? ' \u00b7 anomaly' : '') + '\n' + eventLine(e);
    if (selectedLink >= 0) {
      const l = links[selectedLink];
      const other = l.from === i ? l.to : l.from;
      detail.textContent += '\n' + (l.from === i ? 'answered at ' : 'answers the request at ') +
          where(events[other]) + ': ' + l.label;
    }
    if (focus) focusOn(i);
  }
  for (const li of anomalyItems) li.classList.toggle('current', Number(li.dataset.event) === i);
  redraw();
}
function focusOn(i) {
  const link = selectedLink >= 0 ? links[selectedLink] : null;
  let a = at[i], b = at[i];
  if (link) { a = Math.min(at[link.from], at[link.to]); b = Math.max(at[link.from], at[link.to]); }
  const full = whole[1] - whole[0];
  const span = Math.max(MIN_SPAN * 20, (b - a) * 4, Math.min(t1 - t0, full / 8));
  const mid = (a + b) / 2;
  t0 = mid - span / 2;
  t1 = mid + span / 2;
  const lane = lanes[laneOf[i]];
  if (laneTop(lane) < AXIS_H || laneTop(lane) + lane.h > height) yOff = lane.y - (height - AXIS_H) / 3;
}
function fromAddress() {
  const params = new URLSearchParams(location.hash.slice(1));
  if (params.has('event')) {
    const n = Number(params.get('event'));
    if (n >= 1 && n <= N) select(n - 1, true);
  } else if (params.has('line')) {
    const line = Number(params.get('line')), part = Number(params.get('part') || 0);
    const i = events.findIndex((e) => e.line === line && (e.part || 0) === part);
    if (i >= 0) select(i, true);
  }
  return params;
}

// ---- Zoom and pan.
function zoom(factor, x) {
  const t = x === undefined ? (t0 + t1) / 2 : T(x);
  const span = Math.max(MIN_SPAN, Math.min((t1 - t0) * factor, (whole[1] - whole[0]) * 4));
  const share = (t - t0) / (t1 - t0);
  t0 = t - share * span;
  t1 = t0 + span;
  redraw();
}
function pan(pixels) {
  const dt = pixels / plotW * (t1 - t0);
  t0 += dt;
  t1 += dt;
  redraw();
}
view.addEventListener('wheel', (ev) => {
  ev.preventDefault();
  const unit = ev.deltaMode === 1 ? 16 : ev.deltaMode === 2 ? height : 1;
  const box = view.getBoundingClientRect();
  if (ev.shiftKey || Math.abs(ev.deltaX) > Math.abs(ev.deltaY)) {
    pan((ev.shiftKey ? ev.deltaY || ev.deltaX : ev.deltaX) * unit);
  } else {
    zoom(Math.exp(ev.deltaY * unit * 0.0015), ev.clientX - box.left);
  }
}, { passive: false });
let drag = null;
view.addEventListener('pointerdown', (ev) => {
  view.focus();
  drag = { x: ev.clientX, y: ev.clientY, moved: false };
  view.setPointerCapture(ev.pointerId);
});
view.addEventListener('pointermove', (ev) => {
  if (drag) {
    const dx = ev.clientX - drag.x, dy = ev.clientY - drag.y;
    if (drag.moved || Math.abs(dx) + Math.abs(dy) > 3) {
      drag.moved = true;
      view.classList.add('dragging');
      tip.hidden = true;
      drag.x = ev.clientX;
      drag.y = ev.clientY;
      yOff -= dy;
      pan(-dx);
      return;
    }
  }
  hover(ev.clientX, ev.clientY);
});
view.addEventListener('pointerup', (ev) => {
  const was = drag;
  drag = null;
  view.classList.remove('dragging');
  if (was && !was.moved) {
    const box = view.getBoundingClientRect();
    const h = hit(ev.clientX - box.left, ev.clientY - box.top);
    if (h.event !== undefined) {
      history.replaceState(null, '', '#event=' + (h.event + 1));
      select(h.event, false);
    } else {
      select(-1, false);
    }
  }
});
view.addEventListener('pointerleave', () => { tip.hidden = true; });
document.addEventListener('keydown', (ev) => {
  if (ev.ctrlKey || ev.metaKey || ev.altKey) return;
  const keys = {
    '+': () => zoom(0.7), '=': () => zoom(0.7), '-': () => zoom(1 / 0.7), '_': () => zoom(1 / 0.7),
    ArrowLeft: () => pan(-plotW * 0.15), ArrowRight: () => pan(plotW * 0.15),
    ArrowUp: () => { yOff -= LANE_H * 2; redraw(); }, ArrowDown: () => { yOff += LANE_H * 2; redraw(); },
    '0': () => { t0 = whole[0]; t1 = whole[1]; yOff = 0; redraw(); },
    Home: () => { t0 = whole[0]; t1 = whole[1]; yOff = 0; redraw(); },
    Escape: () => select(-1, false),
    n: () => nextAnomaly(1), p: () => nextAnomaly(-1),
  };
  const fn = keys[ev.key];
  if (!fn) return;
  ev.preventDefault();
  fn();
});
function nextAnomaly(direction) {
  const order = anomalyItems.map((li) => Number(li.dataset.event)).filter((i) => i >= 0);
  if (!order.length) return;
  const k = order.indexOf(selected);
  const next = order[(k < 0 ? (direction > 0 ? 0 : order.length - 1) : k + direction + order.length) % order.length];
  history.replaceState(null, '', '#event=' + (next + 1));
  select(next, true);
}
window.addEventListener('resize', () => { layout(); redraw(); });
window.addEventListener('hashchange', () => fromAddress());

// ---- The anomalies beside the picture, as the summary groups them; each goes to its
// first event.
const anomalyItems = [];
{
  const list = $('anomaly-list');
  const groups = summary.anomalies || [];
  const total = summary.anomalies_total || 0;
  $('anomaly-title').textContent = 'Anomalies (' + total + ')';
  for (const g of groups) {
    const here = [];
    for (let i = 0; i < N; ++i) {
      if (events[i].line === g.line && (events[i].part || 0) === (g.part || 0)) here.push(i);
    }
    const anomalous = here.filter((i) => events[i].anomaly);
    const i = anomalous.find((k) => g.text.endsWith(events[k].text) || g.text === events[k].text) ??
        anomalous[0] ?? here[0] ?? -1;
    const li = document.createElement('li');
    li.dataset.event = i;
    const w = document.createElement('span');
    w.className = 'where';
    w.textContent = g.count > 1
        ? g.count + ' times, lines ' + g.line + ' to ' + g.last_line
        : where({ line: g.line, part: g.part });
    li.appendChild(w);
    li.appendChild(document.createTextNode(g.text));
    if (i >= 0) {
      li.addEventListener('click', () => {
        history.replaceState(null, '', '#event=' + (i + 1));
        select(i, true);
      });
    }
    list.appendChild(li);
    anomalyItems.push(li);
  }
  if (summary.unparsed > 0) {
    const li = document.createElement('li');
    li.dataset.event = -1;
    li.textContent = summary.unparsed + ' line' + (summary.unparsed === 1 ? '' : 's') +
        " of the library's tags not understood: line" + (summary.unparsed_lines.length === 1 ? ' ' : 's ') +
        summary.unparsed_lines.join(', ') + (summary.unparsed > summary.unparsed_lines.length ? ', ...' : '');
    list.appendChild(li);
  }
  if (!groups.length && !(summary.unparsed > 0)) {
    const li = document.createElement('li');
    li.className = 'none';
    li.textContent = 'none';
    list.appendChild(li);
  }
}

// ---- The legend: a kind, a colour, an id, the bands and the links, each hidden or shown.
const legendButtons = new Map();
function toggle(key) {
  if (hidden.has(key)) hidden.delete(key); else hidden.add(key);
  for (const b of legendButtons.get(key) || []) {
    b.classList.toggle('off', hidden.has(key));
    b.setAttribute('aria-pressed', String(!hidden.has(key)));
  }
  if (selected >= 0 && isHidden(selected)) select(-1, false);
  redraw();
}
function legendButton(parent, key, words, swatch, count, extra) {
  const b = document.createElement('button');
  b.type = 'button';
  b.dataset.key = key;
  b.setAttribute('aria-pressed', 'true');
  if (extra) b.className = extra;
  if (swatch !== undefined) {
    const s = document.createElement('span');
    s.className = 'swatch' + (typeof swatch === 'string' && swatch.startsWith('#') ? '' : ' ' + swatch);
    if (typeof swatch === 'string' && swatch.startsWith('#')) s.style.background = swatch;
    b.appendChild(s);
  }
  b.appendChild(document.createTextNode(words));
  if (count !== undefined) {
    const c = document.createElement('span');
    c.className = 'count';
    c.textContent = count;
    b.appendChild(c);
  }
  b.addEventListener('click', () => toggle(key));
  parent.appendChild(b);
  if (!legendButtons.has(key)) legendButtons.set(key, []);
  legendButtons.get(key).push(b);
  return b;
}
{
  const counts = {};
  for (let i = 0; i < N; ++i) {
    counts[classOf[i]] = (counts[classOf[i]] || 0) + 1;
    counts[events[i].event] = (counts[events[i].event] || 0) + 1;
  }
  const kinds = $('legend-kinds');
  for (const [kind, words, entries] of KINDS) {
    const group = document.createElement('span');
    group.className = 'group';
    legendButton(group, kind, words, undefined, counts[kind] || 0, 'kind');
    for (const [cls, w, colour] of entries) legendButton(group, cls, w, colour, counts[cls] || 0);
    kinds.appendChild(group);
  }
  const also = document.createElement('span');
  also.className = 'group';
  legendButton(also, 'connection', 'connections, GpsOpen to GpsClose', 'band', bands.length);
  legendButton(also, 'link', 'response to its request, the latency on it', 'link', links.length);
  const outline = document.createElement('span');
  outline.innerHTML = '<span class="swatch outline"></span>anomaly &middot; <span class="swatch undecided"></span>undecided: hover for why';
  also.appendChild(outline);
  kinds.appendChild(also);
}

// ---- The table per message id, as the text summary has it; an id's cell hides or shows
// its events.
{
  const table = $('ids');
  const head = table.createTHead().insertRow();
  const columns = [['id', ''], ['accepted', 'requests'], ['refused', ''], ['invalid', ''], ['not sent', ''],
                   ['undecided', ''], ['forwarded', 'indications'], ['decoded', ''], ['dropped', ''],
                   ['unknown', ''], ['undecided', ''], ['responses', ''], ['paired', 'latency'],
                   ['median', ''], ['max', ''], ['unanswered', ''], ['name', '']];
  for (const [words, group] of columns) {
    const th = document.createElement('th');
    th.textContent = words;
    if (group) th.title = group;
    if (words === 'name') th.className = 'name';
    head.appendChild(th);
  }
  const body = table.createTBody();
  const legendIds = $('legend-ids');
  const ids = summary.ids || [];
  if (ids.length) {
    const label = document.createElement('span');
    label.textContent = 'ids: ';
    legendIds.appendChild(label);
  }
  for (const row of ids) {
    const tr = body.insertRow();
    tr.dataset.id = row.id;
    const q = row.requests, n = row.indications, l = row.latency || {};
    const cells = [row.id, q.accepted, q.refused, q.invalid, q.not_sent, q.undecided, n.forwarded,
                   n.decoded, n.dropped, n.unknown, n.undecided, row.responses,
                   l.paired === undefined ? '' : l.paired,
                   l.median_us === undefined ? '' : duration(l.median_us / 1e6),
                   l.max_us === undefined ? '' : duration(l.max_us / 1e6),
                   l.unanswered === undefined ? '' : l.unanswered, row.name];
    const bad = new Set([2, 3, 4, 5, 9, 10, 8, 15]);
    cells.forEach((v, k) => {
      const td = tr.insertCell();
      td.textContent = v;
      if (k === 0) { td.className = 'id'; td.title = 'hide or show its events'; }
      else if (k === cells.length - 1) td.className = 'name';
      else if (v === 0) td.className = 'zero';
      else if (bad.has(k) && v > 0) td.className = 'bad';
    });
    const key = 'id:' + row.id;
    tr.cells[0].addEventListener('click', () => toggle(key));
    if (!legendButtons.has(key)) legendButtons.set(key, []);
    legendButtons.get(key).push(tr);
    if (ids.length <= 200) legendButton(legendIds, key, String(row.id), undefined, undefined).title = row.name;
  }
  if (ids.length > 200) legendIds.appendChild(document.createTextNode(ids.length + ' ids: hide or show one by its cell in the table below'));
  if (!ids.length) body.insertRow().insertCell().textContent = 'no requests, indications or responses';
  const notes = [];
  notes.push(summary.lines + ' lines read, ' + summary.library_lines + " of the library's understood, " +
             summary.unparsed + ' not.');
  if (summary.matched_by_order) notes.push('Some lines carry no thread id: their outcomes are matched by order within each process (within the whole log where lines carry no process id either), not by thread.');
  if (summary.by_text) notes.push("Some lines carry no tag: they are taken for the library's by their text alone.");
  if (summary.parts && summary.parts.length > 1) notes.push('Parts: ' + summary.parts.map((p, k) => 'part ' + k + ' ' + p).join(', ') + '.');
  if (summary.duplicates > 0) notes.push(summary.duplicates + ' lines found in two parts read once.');
  notes.push('Responses: those ZEMRilClient_OnResponse logged; a caller\u2019s own callback logs none.');
  $('notes').textContent = notes.join(' ');
}

// ---- The header.
// The log's own name, without its folder, the whole of it on hover.
$('source').textContent = data.source ? data.source.replace(/^[\s\S]*\//, '') : '';
$('source').title = data.source || '';
document.title = 'zemril-gps trace' + (data.source ? ': ' + data.source : '');
$('counts').textContent = N + ' event' + (N === 1 ? '' : 's') + ', ' + processOrder.length + ' process' +
    (processOrder.length === 1 ? '' : 'es') + (boots.length > 1 ? ' over ' + boots.length + ' boots' : '') +
    ', ' + (summary.anomalies_total || 0) + ' anomal' + (summary.anomalies_total === 1 ? 'y' : 'ies') + '.';
{
  const first = events.find((e) => e.t !== undefined);
  $('axis-note').textContent = !N ? 'No events.'
      : timed ? '0 s is ' + first.time + ' (' + where(first) + ')' +
          (events.some((e) => e.event === 'clock-step') ? '; where the clock went back, the axis goes on: each stream\u2019s steps are undone' : '')
      : 'The log gives no times: the events are drawn in the order of the story.';
}

// ---- First drawing, then what the address asks: an event to go to; for tests and links,
// render=canvas (draw on the canvas whatever the count), span=A,B (seconds of the axis)
// and click=legend:KEY, which clicks that legend entry (a kind, a class, id:N, connection,
// link), as many as given.
layout();
const params = fromAddress();
if (params.get('render') === 'canvas') forceCanvas = true;
if (params.has('span')) {
  const [a, b] = params.get('span').split(',').map(Number);
  if (b > a) { t0 = a; t1 = b; }
}
for (const click of params.getAll('click')) {
  const m = /^legend:(.+)$/.exec(click);
  const button = m && (legendButtons.get(m[1]) || [])[0];
  if (button) button.tagName === 'TR' ? button.cells[0].click() : button.click();
  else fail('no legend entry for ' + click);
}
render();
// How long the script took to its first picture, in milliseconds, for the benchmark.
document.body.dataset.readyMs = (performance.now() - begun).toFixed(0);
document.body.dataset.ready = 'yes';
})();
</script>
</body>
</html>
)page";

}  // namespace zemril_trace
