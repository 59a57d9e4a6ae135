#include "report/report_style.h"

// Screen and print (A4 and Letter alike: fluid widths, no fixed page size). Every state has
// its word and its outline as well as its colour; faults are also hatched and bold.
const char kReportStyle[] = R"css(
body{font:10.5pt/1.35 system-ui,sans-serif;margin:0 auto;max-width:1150px;padding:12px;color:#111;background:#fff}
h1{font-size:17pt;margin:0 0 6px}
h2{font-size:13.5pt;border-bottom:1px solid #999;margin:18px 0 6px}
h3{font-size:12pt;margin:14px 0 4px}
h4{font-size:10.5pt;margin:8px 0 4px}
h1,h2,h3,h4,p,li{overflow-wrap:anywhere}
.verdict{font-size:12pt;font-weight:700;margin:0 0 8px;padding:4px 8px;border:2px solid #2e7d32}
.verdict.fault{color:#b71c1c;border-color:#b71c1c}
dl.facts{display:grid;grid-template-columns:max-content minmax(0,1fr);gap:1px 12px;margin:0}
dl.facts dt{font-weight:600}
dl.facts dd{margin:0;overflow-wrap:anywhere}
table{border-collapse:collapse;width:100%;margin:4px 0 8px}
th,td{border:1px solid #bbb;padding:2px 5px;text-align:left;vertical-align:top;overflow-wrap:anywhere}
th{background:#eee}
pre{margin:0;white-space:pre-wrap;overflow-wrap:anywhere}
tr.fault td:first-child{border-left:5px solid #b71c1c}
.fault-word{color:#b71c1c;font-weight:700}
.place{color:#444;font-size:9.5pt}
table.parts td.kind{overflow-wrap:normal}
.state,th,table.tests td:nth-child(-n+4){white-space:nowrap}
.legend span{display:inline-block;margin-right:14px}
.drawing{display:flex;gap:12px;align-items:flex-start}
.enclosures{flex:1 1 auto;min-width:0}
figure.enclosure-drawing{margin:0 0 8px}
svg.rack{display:block;width:100%;height:auto}
svg.narrow{display:none}
#details{flex:0 0 250px;border:1px solid #999;padding:6px;position:sticky;top:8px}
#details h3{margin-top:0}
#details dl.facts{grid-template-columns:minmax(0,1fr)}
#details dl.facts dd{margin-bottom:3px}
svg text{font-family:system-ui,sans-serif;font-size:11px;fill:#111}
svg .title{font-size:13px;font-weight:600}
svg .readings{font-size:10px;fill:#333}
svg .frame{fill:#fafafa;stroke:#555}
svg .enclosure.fault .frame{stroke:#b71c1c;stroke-width:2}
svg .enclosure.not-reported .frame{fill:#eee;stroke-dasharray:2 2}
svg .part rect{stroke-width:1.5}
svg .part.sound rect{fill:#d8f0d8;stroke:#2e7d32}
svg .part.fault rect{stroke:#b71c1c;stroke-width:3}
svg .hatch-ground{fill:#ffd6d6}
svg .hatch-line{stroke:#ef9a9a;stroke-width:3}
svg .part.not-reported rect{fill:#e0e0e0;stroke:#616161;stroke-dasharray:1 2}
svg .part.fault .state-text{font-weight:700}
svg .fault-text{fill:#b71c1c;font-weight:600}
svg a:focus rect,svg .part.selected rect{stroke:#0d47a1;stroke-width:3.5}
@media (max-width:800px){.drawing{display:block}#details{position:static;margin-top:8px}}
@media screen and (max-width:600px){
 body{padding:6px}
 svg.wide{display:none}
 svg.narrow{display:block}
 th,td{padding:2px 3px}
 .state,th,table.tests td:nth-child(-n+4){white-space:normal}
 dl.fields{grid-template-columns:minmax(0,1fr)}
 dl.fields dd{margin-bottom:3px}
}
@page{margin:12mm}
@media print{
 body{max-width:none;padding:0;font-size:9.5pt}
 #details{display:none}
 .drawing{display:block}
 svg.wide{display:block}
 svg.narrow{display:none}
 figure.enclosure-drawing{break-inside:avoid-page}
 h1,h2,h3,h4{break-after:avoid-page}
 tr{break-inside:avoid}
 a{color:inherit;text-decoration:none}
}
)css";

// Selecting a part (click, or Enter on the focused link) shows a copy of its row's fields in
// the details panel instead of jumping to the row, which is what happens without it.
const char kReportScript[] = R"js(
(function () {
  'use strict';
  var body = document.getElementById('details-body');
  if (!body) return;
  function show(link) {
    var part = link.querySelector('.part');
    var row = document.getElementById(link.getAttribute('href').slice(1));
    if (!part || !row) return;
    var before = document.querySelector('svg .part.selected');
    if (before) before.classList.remove('selected');
    part.classList.add('selected');
    while (body.firstChild) body.removeChild(body.firstChild);
    var title = document.createElement('p');
    title.className = 'details-title';
    title.textContent = link.getAttribute('aria-label');
    body.appendChild(title);
    var fields = row.querySelector('.fields');
    if (fields) body.appendChild(fields.cloneNode(true));
  }
  var links = document.querySelectorAll('svg.rack a');
  for (var i = 0; i < links.length; i++) {
    links[i].addEventListener('click', function (event) {
      event.preventDefault();
      show(event.currentTarget);
    });
  }
})();
)js";
