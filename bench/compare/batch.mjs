// Orders per second of `bolviken-pack batch` against a general-purpose 3D
// bin-packing library, each in one process, on the same orders in one run.
//
//   node batch.mjs CASES.json LIBRARY_DIR PACK_TOOL [ROUNDS]
//
// CASES.json is what `bench_pack_quality --cases` writes (the register and
// the shipments); each shipment is one order. The orders are handed to
// `bolviken-pack batch` as JSON lines (ROUNDS times over, default 3, so that
// the process start and the register read weigh little) and to the library
// in this process. Every packing of both is checked (inside the carton, no
// overlaps, every box placed once); the total volume of the cartons chosen
// for the orders both answered is printed beside the speeds.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { checkPacking, libraryAnswer, loadLibrary, volume } from './library.mjs';

const [casesPath, libDir, packTool, roundsArg] = process.argv.slice(2);
if (!casesPath || !libDir || !packTool) {
  console.error('usage: node batch.mjs CASES.json LIBRARY_DIR PACK_TOOL [ROUNDS]');
  process.exit(2);
}
const rounds = Number(roundsArg || 3);
const { pack3D, version } = await loadLibrary(libDir);
const cases = JSON.parse(readFileSync(casesPath, 'utf8'));
const byRec = new Map(cases.cartons.map((c) => [c.rec, c]));
const ordered = [...cases.cartons].sort((a, b) => volume(a) - volume(b) || b.rec - a.rec);
const orders = cases.shipments.map((s, i) => ({ id: i, items: s.items }));

const work = mkdtempSync(path.join(tmpdir(), 'bolviken-batch-'));
try {
  const cartonFile = path.join(work, 'cartons.txt');
  const orderFile = path.join(work, 'orders.jsonl');
  const answerFile = path.join(work, 'answers.jsonl');
  writeFileSync(cartonFile, cases.cartons.map((c) => `${c.rec};K${c.rec};${c.len};${c.width};${c.height}\n`).join(''));
  const lines = [];
  for (let r = 0; r < rounds; r++) {
    for (const o of orders) {
      lines.push(JSON.stringify({ id: o.id, items: o.items.map(({ rec, count }) => ({ carton: rec, count })) }));
    }
  }
  writeFileSync(orderFile, lines.join('\n') + '\n');

  const t0 = process.hrtime.bigint();
  const run = spawnSync(packTool, ['batch', '--cartons', cartonFile, '--in', orderFile, '--out', answerFile], { stdio: 'inherit' });
  const ourMs = Number(process.hrtime.bigint() - t0) / 1e6;
  if (run.status !== 0) {
    console.error(`bolviken-pack batch ended with status ${run.status}`);
    process.exit(2);
  }
  const answers = readFileSync(answerFile, 'utf8').trim().split('\n').map((l) => JSON.parse(l));

  const t1 = process.hrtime.bigint();
  const lib = [];
  for (let r = 0; r < rounds; r++) {
    for (const o of orders) lib.push(libraryAnswer(pack3D, ordered, byRec, o.items));
  }
  const libMs = Number(process.hrtime.bigint() - t1) / 1e6;

  let ourFound = 0, ourInvalid = 0, libFound = 0, libInvalid = 0;
  let both = 0, ourVol = 0, libVol = 0, ourOnly = 0, libOnly = 0;
  for (let i = 0; i < orders.length; i++) {
    const a = answers[i], l = lib[i];
    if (a.carton) {
      ourFound++;
      const placed = a.placements.map((p) => ({ position: [p.x, p.y, p.z], dimension: [p.l, p.w, p.h] }));
      const want = orders[i].items.reduce((n, it) => n + it.count, 0);
      if (checkPacking([a.carton.l, a.carton.w, a.carton.h], placed, want)) ourInvalid++;
    }
    if (l.rec !== 0) libFound++;
    if (l.fault) libInvalid++;
    if (a.carton && l.rec !== 0) {
      both++;
      ourVol += volume(byRec.get(a.carton.nr)) / 1000;
      libVol += volume(byRec.get(l.rec)) / 1000;
    } else if (a.carton) {
      ourOnly++;
    } else if (l.rec !== 0) {
      libOnly++;
    }
  }
  const n = orders.length * rounds;
  const ourRate = n / (ourMs / 1000), libRate = n / (libMs / 1000);
  console.log(`batch: ${orders.length} orders x ${rounds} rounds, ${cases.cartons.length} cartons; binpackingjs ${version}, node ${process.version}`);
  console.log(`bolviken-pack batch: ${ourRate.toFixed(1)} orders/s (${ourMs.toFixed(0)} ms, one process), ${ourFound} found, ${ourInvalid} packings that do not hold`);
  console.log(`library:             ${libRate.toFixed(1)} orders/s (${libMs.toFixed(0)} ms, one process), ${libFound} found, ${libInvalid} packings that do not hold`);
  console.log(`throughput ratio (batch / library): ${(ourRate / libRate).toFixed(2)}`);
  console.log(`total volume where both found a carton (${both} orders): batch ${ourVol.toFixed(1)} L, library ${libVol.toFixed(1)} L; found by batch only ${ourOnly}, by library only ${libOnly}`);
} finally {
  rmSync(work, { recursive: true, force: true });
}
