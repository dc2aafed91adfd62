// Orders per second of `bolviken-pack batch` against a general-purpose 3D
// bin-packing library, each in one process, on the same orders in one run.
//
//   node batch.mjs CASES.json LIBRARY_DIR PACK_TOOL [ROUNDS]
//
// CASES.json is what `bench_pack_quality --cases` writes (the register and
// the shipments); each shipment is one order. The orders are handed to
// `bolviken-pack batch` as JSON lines (ROUNDS times over, default 3, so that
// the process start and the register read weigh little) and to the library
// in this process. Two questions are timed, each side by side:
//   every order answered: the batch as it runs, and the library asked for
//     the smallest carton and, for an order no carton holds, for its split
//     over several (makeLibrarySplit in library.mjs);
//   one carton per order: the batch with --max-parcels 1, and the library
//     asked for the smallest carton only.
// The library is run once over the orders, untimed, before it is timed.
// Every packing of both is checked (inside the carton, no overlaps, every box
// placed once, in exactly one parcel); the total volume of the cartons each
// chose for the orders both answered is printed beside the speeds.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { checkPacking, libraryAnswer, loadLibrary, makeLibrarySplit, volume } from './library.mjs';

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
const librarySplit = makeLibrarySplit(pack3D, cases.cartons);
const boxesOf = (o) => o.items.reduce((n, it) => n + it.count, 0);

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

  // The batch's answers, first round: per order {recs: [carton per parcel],
  // fault} (recs empty when it found nothing).
  function runBatch(args) {
    const t0 = process.hrtime.bigint();
    const run = spawnSync(packTool, ['batch', '--cartons', cartonFile, '--in', orderFile, '--out', answerFile, ...args], { stdio: 'inherit' });
    const ms = Number(process.hrtime.bigint() - t0) / 1e6;
    if (run.status !== 0) {
      console.error(`bolviken-pack batch ended with status ${run.status}`);
      process.exit(2);
    }
    const answers = readFileSync(answerFile, 'utf8').trim().split('\n').map((l) => JSON.parse(l));
    const out = orders.map((o, i) => {
      const a = answers[i];
      const parcels = a.carton ? [a] : a.parcels || [];
      let fault = '', placed = 0;
      for (const p of parcels) {
        const boxes = p.placements.map((b) => ({ position: [b.x, b.y, b.z], dimension: [b.l, b.w, b.h] }));
        placed += boxes.length;
        fault = fault || checkPacking([p.carton.l, p.carton.w, p.carton.h], boxes, boxes.length);
      }
      if (parcels.length > 0 && placed !== boxesOf(o)) fault = fault || `placed ${placed} of ${boxesOf(o)}`;
      return { recs: parcels.map((p) => p.carton.nr), fault };
    });
    return { ms, out };
  }
  // The library's answers, timed over every round, in the same form.
  function runLibrary(split) {
    const t0 = process.hrtime.bigint();
    const all = [];
    for (let r = 0; r < rounds; r++) {
      for (const o of orders) {
        const one = libraryAnswer(pack3D, ordered, byRec, o.items);
        if (one.rec !== 0 || !split) {
          all.push({ recs: one.rec !== 0 ? [one.rec] : [], fault: one.fault });
        } else {
          const s = librarySplit(o);
          all.push(s === null ? { recs: [], fault: '' } : { recs: s.parcels, fault: s.fault });
        }
      }
    }
    const ms = Number(process.hrtime.bigint() - t0) / 1e6;
    return { ms, out: all.slice(0, orders.length) };
  }
  function report(title, ours, lib) {
    const n = orders.length * rounds;
    const ourRate = n / (ours.ms / 1000), libRate = n / (lib.ms / 1000);
    const litres = (recs) => recs.reduce((v, r) => v + volume(byRec.get(r)), 0) / 1000;
    let both = 0, ourVol = 0, libVol = 0, ourParcels = 0, libParcels = 0, ourOnly = 0, libOnly = 0;
    for (let i = 0; i < orders.length; i++) {
      const a = ours.out[i].recs, l = lib.out[i].recs;
      if (a.length > 0 && l.length > 0) {
        both++;
        ourVol += litres(a);
        libVol += litres(l);
        ourParcels += a.length;
        libParcels += l.length;
      } else if (a.length > 0) {
        ourOnly++;
      } else if (l.length > 0) {
        libOnly++;
      }
    }
    const answered = (s) => s.out.filter((x) => x.recs.length > 0).length;
    const split = (s) => s.out.filter((x) => x.recs.length > 1).length;
    const faults = (s) => s.out.filter((x) => x.fault).length;
    console.log(`${title}:`);
    console.log(`  bolviken-pack batch: ${ourRate.toFixed(1)} orders/s (${ours.ms.toFixed(0)} ms, one process), ${answered(ours)} answered (${split(ours)} split), ${faults(ours)} packings that do not hold`);
    console.log(`  library:             ${libRate.toFixed(1)} orders/s (${lib.ms.toFixed(0)} ms, one process), ${answered(lib)} answered (${split(lib)} split), ${faults(lib)} packings that do not hold`);
    console.log(`  throughput ratio (batch / library): ${(ourRate / libRate).toFixed(2)}`);
    console.log(`  where both answered (${both} orders): batch ${ourParcels} cartons ${ourVol.toFixed(1)} L, library ${libParcels} cartons ${libVol.toFixed(1)} L; answered by batch only ${ourOnly}, by library only ${libOnly}`);
  }

  console.log(`batch: ${orders.length} orders x ${rounds} rounds, ${cases.cartons.length} cartons; binpackingjs ${version}, node ${process.version}`);
  // The library runs in this long-lived process: one round, untimed, first,
  // so that node has compiled it before it is timed (the first round
  // otherwise takes about twice as long).
  for (const o of orders) {
    if (libraryAnswer(pack3D, ordered, byRec, o.items).rec === 0) librarySplit(o);
  }
  // Each pair runs side by side, the batch first, then the other pair.
  const fullOurs = runBatch([]);
  const fullLib = runLibrary(true);
  const oneOurs = runBatch(['--max-parcels', '1']);
  const oneLib = runLibrary(false);
  report('every order answered (parcels where no carton holds it)', fullOurs, fullLib);
  report('one carton per order (the batch with --max-parcels 1)', oneOurs, oneLib);
} finally {
  rmSync(work, { recursive: true, force: true });
}
