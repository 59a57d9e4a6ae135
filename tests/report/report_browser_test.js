// Opens vexhost's report of each example rack in Chromium and checks what a technician
// relies on: nothing loaded from outside and no console error, one element per enclosure
// and per part of the rack (as vexhost's JSON of the same rack lists them), no bay number
// the rack did not give and no "empty" bay, every fault marked in the drawing, the parts
// table and a summary line that names the enclosure and what identifies the part, the
// verdict and the failed tests, a blade's serial shown on selection, the page readable
// without JavaScript, in a 400 px window and printed (as wide as A4 or Letter, each
// enclosure's drawing on one page), every label of the drawing inside its box, and markup,
// right-to-left overrides and control characters from the rack shown harmlessly. A
// screenshot of each report is kept.
//
// usage: node report_browser_test.js VEXHOST SOURCE_DIR NODE_DIR ARTEFACT_DIR CHROMIUM
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const [vexhost, source, nodeDir, artefacts, chromiumPath] = process.argv.slice(2);
const { chromium } = require(path.resolve(nodeDir, 'node_modules', 'playwright-core'));

// Printable widths at 12 mm margins, in CSS pixels (96 per inch).
const PRINT_WIDTHS = { A4: Math.floor(((210 - 24) / 25.4) * 96), Letter: Math.floor(((215.9 - 24) / 25.4) * 96) };
// The printable height of the shorter paper (Letter).
const PRINT_HEIGHT = Math.floor(((279.4 - 24) / 25.4) * 96);

function report(model, name) {
  const html = path.join(artefacts, name + '.html');
  const json = path.join(artefacts, name + '.json');
  const env = { ...process.env };
  delete env.XRBIPMB_RACK;
  execFileSync(vexhost, ['--sim=' + model, '-q', 'report', '--run-tests', '-o', html, '--json', json],
               { env, stdio: ['ignore', 'ignore', 'inherit'] });
  return { html, data: JSON.parse(fs.readFileSync(json, 'utf8')) };
}

// A page that records console errors, script errors and every request that leaves the file.
async function open(context, file) {
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push('console: ' + message.text());
  });
  page.on('pageerror', (error) => problems.push('script error: ' + error.message));
  const url = pathToFileURL(file).href;
  await page.route('**/*', (route) => {
    const requested = route.request().url().split('#')[0];
    if (requested === url) return route.continue();
    problems.push('request: ' + requested);
    return route.abort();
  });
  await page.goto(url, { waitUntil: 'load' });
  return { page, problems };
}

const attr = (value) => JSON.stringify(String(value));
const partSelector = (chassis, part) => `[data-chassis=${attr(chassis)}][data-part=${attr(part)}]`;
// The drawing a 1280 px window shows; svg.narrow is the one of a narrow window.
const WIDE = 'svg.rack.wide';

async function count(page, selector) {
  return page.locator(selector).count();
}

const KIND_WORD = { powerSupply: 'supply', switch: 'switch', blade: 'blade' };

// One figure per enclosure, one box per part the JSON lists (a controller that did not
// answer is drawn as not reported), a part listed without its bay named "n of m reported",
// and nothing drawn or written as an empty bay or with a bay number.
async function checkParts(page, rack) {
  assert.equal(await count(page, 'figure.enclosure-drawing'), rack.chassis.length, 'enclosures');
  for (const chassis of rack.chassis) {
    const enclosure = `${WIDE} .enclosure[data-chassis=${attr(chassis.index)}]`;
    assert.equal(await count(page, enclosure), 1, 'enclosure ' + chassis.index);
    if (!chassis.reported) {
      assert.equal(await page.getAttribute(enclosure, 'data-state'), 'not-reported');
      continue;
    }
    const reported = {};
    for (const part of chassis.parts) reported[part.kind] = (reported[part.kind] || 0) + 1;
    let n = {};
    for (const part of chassis.parts) {
      const drawn = page.locator(`${WIDE} .part` + partSelector(chassis.index, part.id));
      assert.equal(await drawn.count(), 1, `chassis ${chassis.index} ${part.id}`);
      if (!KIND_WORD[part.kind]) continue;
      n[part.kind] = (n[part.kind] || 0) + 1;
      const name = `${KIND_WORD[part.kind]} ${n[part.kind]} of ${reported[part.kind]} reported`;
      assert.equal(await drawn.locator('.label').textContent(), '\u2068' + name + '\u2069',
                   `chassis ${chassis.index} ${part.id}`);
    }
    const drawnParts = await count(page, `${enclosure} .part`);
    const silent = await count(page, `${enclosure} .part[data-state="not-reported"]`);
    assert.equal(drawnParts - silent, chassis.parts.length, `chassis ${chassis.index}: parts drawn`);
  }
  // Everything but the page's note on what the rack does not report.
  const shown = await page.evaluate(() => {
    const body = document.body.cloneNode(true);
    body.querySelector('#not-reported-note').remove();
    const texts = [body.textContent];
    for (const svg of document.querySelectorAll('svg.rack')) texts.push(svg.textContent);
    return texts.join('\n');
  });
  assert.doesNotMatch(shown, /\bempty\b/i, 'no empty bay');
  assert.doesNotMatch(shown, /\b(PS|Bl|Sw|bay|slot) \d/i, 'no bay number');
  assert.equal(await count(page, '[data-state="absent"]'), 0, 'no absent state');
}

async function checkFaults(page, rack) {
  const faulty = new Set();
  const byId = {};
  for (const chassis of rack.chassis) for (const part of chassis.parts || []) byId[chassis.index + '/' + part.id] = part;
  for (const fault of rack.faults) {
    const where = `chassis ${fault.chassis} ${fault.part} ${fault.word}`;
    if (fault.part === 'chassis') {
      assert.equal(await page.getAttribute(`${WIDE} .enclosure[data-chassis=${attr(fault.chassis)}]`,
                                           'data-state'), 'not-reported', where);
      assert.match(await page.locator(`#chassis-${fault.chassis}`).innerText(), /not reported/, where);
      continue;
    }
    faulty.add(fault.chassis + '/' + fault.part);
    const drawn = page.locator(`${WIDE} .part` + partSelector(fault.chassis, fault.part));
    assert.equal(await drawn.getAttribute('data-state'), 'fault', where);
    assert.match(await drawn.textContent(), /FAULT/, where + ': the word, not only the colour');
    const beside = await page.locator(`${WIDE} .enclosure[data-chassis=${attr(fault.chassis)}] .fault-text`)
      .allTextContents();
    assert.ok(beside.some((line) => line.includes(fault.word)), where + ': beside the drawing');
    assert.equal(await count(page, `table.parts tr${partSelector(fault.chassis, fault.part)}` +
                                   `[data-state="fault"] .fault-word[data-fault=${attr(fault.word)}]`),
                 1, where + ' in the parts table');
    // The summary's line goes on a ticket as it stands: the enclosure by name and serial,
    // and what identifies the part (a supply by its readings, a component by its serial).
    const line = page.locator(`#summary li${partSelector(fault.chassis, fault.part)}[data-fault=${attr(fault.word)}]`);
    assert.equal(await line.count(), 1, where + ' in the summary');
    const text = await line.innerText();
    const chassis = rack.chassis.find((c) => c.index === fault.chassis);
    for (const shown of [chassis.name, chassis.serialNumber].filter(Boolean))
      assert.ok(text.includes(shown), `${where}: summary names ${shown}: ${text}`);
    const part = byId[fault.chassis + '/' + fault.part];
    const identifying = part.kind === 'powerSupply'
      ? [part.properties.outCur, part.properties.lineVolts, part.properties.fwRev]
      : [part.properties.EnclosureSerialNumber, part.properties.EnclosureSparePartNumber];
    for (const shown of identifying.filter(Boolean))
      assert.ok(text.includes(shown), `${where}: summary gives ${shown}: ${text}`);
    assert.equal(await line.locator(`a[href="#part-${fault.chassis}-${fault.part}"]`).count(), 1, where);
  }
  // Nothing else is drawn as faulty.
  assert.equal(await count(page, `${WIDE} .part[data-state="fault"]`), faulty.size, 'faulty parts');
}

// The verdict at the top, and every test that did not pass in the summary with its
// reason, linked to its row; the firmware test's failure says the firmware and minimum.
async function checkVerdict(page, data) {
  const verdict = await page.locator('#verdict').innerText();
  const faults = data.rack.faults.length;
  if (faults === 0 && data.testsNotPassed === 0) assert.match(verdict, /^Sound/);
  if (faults > 0) assert.match(verdict, new RegExp(`\\b${faults} faults?\\b`));
  if (data.testsNotPassed > 0) assert.match(verdict, new RegExp(`\\b${data.testsNotPassed} of \\d+ tests not passed`));
  const failed = data.tests.filter((t) => !['passed', 'notRun', 'notChecked'].includes(t.state));
  assert.equal(await count(page, '#summary .failed-tests li'), failed.length, 'failed tests in the summary');
  for (const test of failed) {
    const chassis = test.chassis === null ? 'rack' : String(test.chassis);
    const line = page.locator(`#summary .failed-tests li[data-test=${attr(test.test)}][data-chassis=${attr(chassis)}]`);
    const href = await line.locator('a').getAttribute('href');
    assert.equal(await count(page, `table.tests tr[id=${attr(href.slice(1))}]`), 1, href);
    if (test.test === 'firmwareValidationTest' && test.errors.every((e) => e.code === 'Missing Error Description')) {
      const firmware = data.rack.chassis.find((c) => c.index === test.chassis).firmware;
      assert.match(await line.innerText(), new RegExp(`firmware ${firmware}.*minimum 2\\.10`));
    }
  }
}
// The first blade board among the enclosure components that carries a serial number.
function bladeBoard(rack) {
  for (const chassis of rack.chassis)
    for (const part of chassis.parts || [])
      if (/Blade/.test(part.properties.EnclosureProductName || '') && part.properties.EnclosureSerialNumber)
        return { chassis: chassis.index, part };
  return null;
}

async function checkSelection(page, rack) {
  const blade = bladeBoard(rack);
  assert.ok(blade, 'the rack has a blade board');
  const serial = blade.part.properties.EnclosureSerialNumber;
  assert.ok(!(await page.locator('#details').innerText()).includes(serial));
  await page.locator(`${WIDE} .part` + partSelector(blade.chassis, blade.part.id)).click();
  assert.match(await page.locator('#details').innerText(), new RegExp(serial));
  assert.equal(new URL(page.url()).hash, '', 'selection stays on the drawing');
}

async function checkWithoutScript(browser, file, rack) {
  const context = await browser.newContext({ javaScriptEnabled: false });
  const { page, problems } = await open(context, file);
  const blade = bladeBoard(rack);
  await page.locator(`${WIDE} .part` + partSelector(blade.chassis, blade.part.id)).click();
  assert.equal(new URL(page.url()).hash, `#part-${blade.chassis}-${blade.part.id}`);
  assert.match(await page.locator(`#part-${blade.chassis}-${blade.part.id}`).innerText(),
               new RegExp(blade.part.properties.EnclosureSerialNumber));
  assert.deepEqual(problems, []);
  await context.close();
}

// The labels are cut to their box by an estimate of their width (and clipped to it, which
// the boxes measured here leave out): in this browser's font the estimate must hold. Only
// the drawing the window shows can be measured.
async function checkLabelsInside(page, drawing) {
  const outside = await page.evaluate((drawing) => {
    const found = [];
    const within = (inner, outer) => inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5 &&
      inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;
    const check = (texts, box, where) => {
      for (const text of texts)
        if (text.textContent && !within(text.getBoundingClientRect(), box.getBoundingClientRect()))
          found.push(where + ': ' + text.textContent);
    };
    for (const part of document.querySelectorAll(drawing + ' .part'))
      check(part.querySelectorAll('text'), part.querySelector('rect'),
            `chassis ${part.dataset.chassis} ${part.dataset.part}`);
    for (const enclosure of document.querySelectorAll(drawing + ' .enclosure'))
      check(enclosure.querySelectorAll('.title, .fault-text'), enclosure.querySelector('.frame'),
            `chassis ${enclosure.dataset.chassis}`);
    return found;
  }, drawing);
  assert.deepEqual(outside, [], 'labels drawn outside their box');
}

// A 400 px window: nothing scrolls sideways, and the narrow drawing is shown at a size
// whose 11 px labels stay legible (at least 9 px).
async function checkNarrowWindow(page) {
  await page.setViewportSize({ width: 400, height: 800 });
  const layout = await page.evaluate(() => {
    const shown = (selector) => [...document.querySelectorAll(selector)]
      .filter((e) => getComputedStyle(e).display !== 'none').length;
    const scales = [...document.querySelectorAll('svg.rack.narrow')]
      .map((svg) => svg.getBoundingClientRect().width / svg.viewBox.baseVal.width);
    return { overflow: document.documentElement.scrollWidth - window.innerWidth,
             wide: shown('svg.rack.wide'), narrow: shown('svg.rack.narrow'),
             smallest: Math.min(...scales) };
  });
  assert.ok(layout.overflow <= 0, `400 px: ${layout.overflow} px of sideways scroll`);
  assert.equal(layout.wide, 0, '400 px: the wide drawing is hidden');
  assert.ok(layout.narrow > 0, '400 px: the narrow drawing is shown');
  assert.ok(layout.smallest * 11 >= 9, `400 px: labels drawn at ${(layout.smallest * 11).toFixed(1)} px`);
  await checkLabelsInside(page, 'svg.rack.narrow');
  await page.setViewportSize({ width: 1280, height: 900 });
}

// Printed, each enclosure's drawing stays on one page and headings stay with what follows
// (the print style, through the computed style), and nothing is wider than the paper.
async function checkPrint(page) {
  await page.emulateMedia({ media: 'print' });
  const style = await page.evaluate(() => ({
    figures: [...document.querySelectorAll('figure.enclosure-drawing')]
      .map((f) => getComputedStyle(f).breakInside),
    headings: [...document.querySelectorAll('h2, h3, h4')].map((h) => getComputedStyle(h).breakAfter),
    narrow: [...document.querySelectorAll('svg.rack.narrow')]
      .filter((e) => getComputedStyle(e).display !== 'none').length,
  }));
  assert.ok(style.figures.length > 0);
  for (const value of style.figures) assert.match(value, /^avoid/, 'enclosure drawing kept together');
  for (const value of style.headings) assert.match(value, /^avoid/, 'heading kept with what follows');
  assert.equal(style.narrow, 0, 'print shows the wide drawing');
  for (const [paper, width] of Object.entries(PRINT_WIDTHS)) {
    await page.setViewportSize({ width, height: 1000 });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `${paper}: ${overflow} px wider than the page`);
    // An enclosure's drawing taller than the paper could not be kept on one page.
    const tallest = await page.evaluate(() => Math.max(...[...document.querySelectorAll('figure.enclosure-drawing')]
      .map((f) => f.getBoundingClientRect().height)));
    assert.ok(tallest <= PRINT_HEIGHT, `${paper}: an enclosure drawn ${tallest} px tall`);
  }
  await page.emulateMedia({ media: 'screen' });
}

async function checkRack(browser, name) {
  const { html, data } = report(path.join(source, 'examples', 'racks', name + '.xml'), name);
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const { page, problems } = await open(context, html);
  await checkParts(page, data.rack);
  await checkFaults(page, data.rack);
  await checkVerdict(page, data);
  assert.equal(await count(page, 'table.tests tbody tr'), data.tests.length, 'test rows');
  await checkSelection(page, data.rack);
  await checkLabelsInside(page, WIDE);
  await page.screenshot({ path: path.join(artefacts, name + '.png'), fullPage: true });
  await checkNarrowWindow(page);
  await checkPrint(page);
  assert.deepEqual(problems, [], name);
  await context.close();
  await checkWithoutScript(browser, html, data.rack);
  return data;
}

// Every U+202E of the page is isolated: inside a <bdi>, or between U+2068 and U+2069 in the
// same text (SVG text, titles, attributes); and no C1 control is left anywhere.
async function checkBidiAndControls(page) {
  const found = await page.evaluate(() => {
    const problems = [];
    const isolated = (text, at) => {
      const open = text.lastIndexOf('\u2068', at), close = text.indexOf('\u2069', at);
      return open >= 0 && close > at && text.lastIndexOf('\u2069', at) < open;
    };
    const texts = [];
    const walker = document.createTreeWalker(document.documentElement, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode())
      texts.push({ text: node.data, inBdi: !!node.parentElement.closest('bdi') });
    for (const element of document.querySelectorAll('*'))
      for (const attribute of element.attributes) texts.push({ text: attribute.value, inBdi: false });
    let overrides = 0;
    for (const { text, inBdi } of texts) {
      if (/[\u0080-\u009f]/.test(text)) problems.push('C1 control in ' + JSON.stringify(text));
      for (let at = text.indexOf('\u202e'); at >= 0; at = text.indexOf('\u202e', at + 1)) {
        overrides++;
        if (!inBdi && !isolated(text, at)) problems.push('not isolated: ' + JSON.stringify(text));
      }
    }
    if (overrides === 0) problems.push('the rack name with U+202E is not on the page');
    return problems;
  });
  assert.deepEqual(found, []);
}

async function checkHostile(browser) {
  const { html, data } = report(path.join(source, 'tests', 'report', 'hostile.xml'), 'hostile');
  const context = await browser.newContext();
  const { page, problems } = await open(context, html);
  assert.equal(await page.evaluate(() => window.pwned), undefined, 'no markup from the rack ran');
  assert.equal(await count(page, 'script'), 1, 'only the report\'s own script');
  assert.equal(await count(page, 'img'), 0);
  assert.ok((await page.title()).includes(data.rack.name), 'the rack name as text in the title');
  const text = await page.locator('body').innerText();
  for (const shown of [data.rack.name, data.rack.chassis[0].name])
    assert.ok(text.includes(shown), 'shown as text: ' + shown);
  await checkBidiAndControls(page);
  await checkSelection(page, data.rack);
  await checkLabelsInside(page, WIDE);
  await checkNarrowWindow(page);
  assert.equal(await page.evaluate(() => window.pwned), undefined);
  assert.deepEqual(problems, []);
  await context.close();
}

(async () => {
  const browser = await chromium.launch({ executablePath: chromiumPath, headless: true });
  let failed = false;
  const cases = [
    ['default', () => checkRack(browser, 'default')],
    ['full', () => checkRack(browser, 'full')],
    ['faults', async () => {
      const data = await checkRack(browser, 'faults');
      assert.ok(data.rack.faults.length > 0, 'faults.xml has faults');
    }],
    ['gaps', async () => {
      const data = await checkRack(browser, 'gaps');
      assert.ok(data.rack.faults.some((f) => f.part.startsWith('powerSupply')), 'gaps.xml has a failed supply');
    }],
    ['markup from the rack', () => checkHostile(browser)],
  ];
  for (const [name, run] of cases) {
    try {
      await run();
      console.log('ok', name);
    } catch (error) {
      failed = true;
      console.log('FAILED', name + ':', error.message);
    }
  }
  await browser.close();
  console.log('screenshots in', artefacts);
  process.exit(failed ? 1 : 0);
})().catch((error) => {
  console.log('FAILED:', error);
  process.exit(1);
});
