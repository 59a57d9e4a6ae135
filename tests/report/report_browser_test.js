// Opens vexhost's report of each example rack in Chromium and checks what a technician
// relies on: nothing loaded from outside and no console error, one element per enclosure
// and per position of the rack (as vexhost's JSON of the same rack lists them), every
// fault marked in the drawing and in the tables, a blade's serial shown on selection, the
// page readable without JavaScript and as wide as an A4 or Letter page when printed, every
// label of the drawing inside its box, and markup from the rack shown as text. A screenshot
// of each report is kept.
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
const partSelector = (chassis, position) =>
  `[data-chassis=${attr(chassis)}][data-position=${attr(position)}]`;

async function count(page, selector) {
  return page.locator(selector).count();
}

async function checkPositions(page, rack) {
  assert.equal(await count(page, 'svg.rack .enclosure'), rack.chassis.length, 'enclosures');
  for (const chassis of rack.chassis) {
    const enclosure = `svg.rack .enclosure[data-chassis=${attr(chassis.index)}]`;
    assert.equal(await count(page, enclosure), 1, 'enclosure ' + chassis.index);
    if (!chassis.reported) {
      assert.equal(await page.getAttribute(enclosure, 'data-state'), 'not-reported');
      continue;
    }
    for (const part of chassis.parts)
      assert.equal(await count(page, 'svg.rack .part' + partSelector(chassis.index, part.id)), 1,
                   `chassis ${chassis.index} ${part.id}`);
  }
}

async function checkFaults(page, rack) {
  const faulty = new Set();
  for (const fault of rack.faults) {
    const where = `chassis ${fault.chassis} ${fault.part} ${fault.word}`;
    if (fault.part === 'chassis') {
      assert.equal(await page.getAttribute(`svg.rack .enclosure[data-chassis=${attr(fault.chassis)}]`,
                                           'data-state'), 'not-reported', where);
      assert.match(await page.locator(`#chassis-${fault.chassis}`).innerText(), /not reported/, where);
      continue;
    }
    faulty.add(fault.chassis + '/' + fault.part);
    const drawn = page.locator('svg.rack .part' + partSelector(fault.chassis, fault.part));
    assert.equal(await drawn.getAttribute('data-state'), 'fault', where);
    assert.match(await drawn.textContent(), /FAULT/, where + ': the word, not only the colour');
    const beside = await page.locator(`svg.rack .enclosure[data-chassis=${attr(fault.chassis)}] .fault-text`)
      .allTextContents();
    assert.ok(beside.some((line) => line.includes(fault.word)), where + ': beside the drawing');
    for (const table of ['table.health', 'table.parts'])
      assert.equal(await count(page, `${table} tr${partSelector(fault.chassis, fault.part)}` +
                                     `[data-state="fault"] .fault-word[data-fault=${attr(fault.word)}]`),
                   1, where + ' in ' + table);
    assert.equal(await count(page, `#summary li${partSelector(fault.chassis, fault.part)}` +
                                   `[data-fault=${attr(fault.word)}]`), 1, where + ' in the summary');
  }
  // Nothing else is drawn as faulty.
  assert.equal(await count(page, 'svg.rack .part[data-state="fault"]'), faulty.size, 'faulty parts');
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
  await page.locator('svg.rack .part' + partSelector(blade.chassis, blade.part.id)).click();
  assert.match(await page.locator('#details').innerText(), new RegExp(serial));
  assert.equal(new URL(page.url()).hash, '', 'selection stays on the drawing');
}

async function checkWithoutScript(browser, file, rack) {
  const context = await browser.newContext({ javaScriptEnabled: false });
  const { page, problems } = await open(context, file);
  const blade = bladeBoard(rack);
  await page.locator('svg.rack .part' + partSelector(blade.chassis, blade.part.id)).click();
  assert.equal(new URL(page.url()).hash, `#part-${blade.chassis}-${blade.part.id}`);
  assert.match(await page.locator(`#part-${blade.chassis}-${blade.part.id}`).innerText(),
               new RegExp(blade.part.properties.EnclosureSerialNumber));
  assert.deepEqual(problems, []);
  await context.close();
}

// The labels are cut to their box by an estimate of their width (and clipped to it, which
// the boxes measured here leave out): in this browser's font the estimate must hold.
async function checkLabelsInside(page) {
  const outside = await page.evaluate(() => {
    const found = [];
    const within = (inner, outer) => inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5 &&
      inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;
    const check = (texts, box, where) => {
      for (const text of texts)
        if (!within(text.getBoundingClientRect(), box.getBoundingClientRect()))
          found.push(where + ': ' + text.textContent);
    };
    for (const part of document.querySelectorAll('svg.rack .part'))
      check(part.querySelectorAll('text'), part.querySelector('rect'),
            `chassis ${part.dataset.chassis} ${part.dataset.position}`);
    for (const enclosure of document.querySelectorAll('svg.rack .enclosure'))
      check(enclosure.querySelectorAll('.title, .fault-text'), enclosure.querySelector('.frame'),
            `chassis ${enclosure.dataset.chassis}`);
    return found;
  });
  assert.deepEqual(outside, [], 'labels drawn outside their box');
}

async function checkPrint(page) {
  await page.emulateMedia({ media: 'print' });
  for (const [paper, width] of Object.entries(PRINT_WIDTHS)) {
    await page.setViewportSize({ width, height: 1000 });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `${paper}: ${overflow} px wider than the page`);
  }
  await page.emulateMedia({ media: 'screen' });
}

async function checkRack(browser, name) {
  const { html, data } = report(path.join(source, 'examples', 'racks', name + '.xml'), name);
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const { page, problems } = await open(context, html);
  await checkPositions(page, data.rack);
  await checkFaults(page, data.rack);
  assert.equal(await count(page, 'table.tests tbody tr'), data.tests.length, 'test rows');
  await checkSelection(page, data.rack);
  await checkLabelsInside(page);
  await page.screenshot({ path: path.join(artefacts, name + '.png'), fullPage: true });
  await checkPrint(page);
  assert.deepEqual(problems, [], name);
  await context.close();
  await checkWithoutScript(browser, html, data.rack);
  return data;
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
  await checkSelection(page, data.rack);
  await checkLabelsInside(page);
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
