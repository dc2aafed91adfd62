// Compares the outer-carton search with a general-purpose 3D bin-packing
// library used the way a clerk's system would use it: the cartons by
// ascending volume, the first carton into which all items pack.
//
//   node compare.mjs CASES.json LIBRARY_DIR
//
// CASES.json is what `bench_pack_quality --cases` writes: the register, the
// shipments and the search's answers (unchecked grid trial, grid search,
// search with the dense packer). LIBRARY_DIR holds node_modules with the
// library (run.sh installs it there). Every packing the library returns is
// checked here: inside the carton, no overlaps, every item placed; and
// counted when no side of the carton can be up with every item standing.
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import path from 'node:path';
import { checkPacking } from './library.mjs';

const [casesPath, libDir] = process.argv.slice(2);
if (!casesPath || !libDir) {
  console.error('usage: node compare.mjs CASES.json LIBRARY_DIR');
  process.exit(2);
}
const libRoot = path.join(path.resolve(libDir), 'node_modules', 'binpackingjs');
const libPackage = JSON.parse(readFileSync(path.join(libRoot, 'package.json'), 'utf8'));
const { pack3D } = await import(
  pathToFileURL(path.join(libRoot, libPackage.exports['./3d'].import.default)).href
);
const libVersion = libPackage.version;

const cases = JSON.parse(readFileSync(casesPath, 'utf8'));
const byRec = new Map(cases.cartons.map((c) => [c.rec, c]));
const vol = (c) => c.len * c.width * c.height;
// Ascending volume; of equal volumes the higher record number first, as the
// search orders its candidates.
const ordered = [...cases.cartons].sort((a, b) => vol(a) - vol(b) || b.rec - a.rec);

function standsWith(placed, up) {
  const [p, q] = [0, 1, 2].filter((a) => a !== up);
  const shared = (a, b, k) =>
    Math.max(0, Math.min(a.position[k] + a.dimension[k], b.position[k] + b.dimension[k]) -
                Math.max(a.position[k], b.position[k]));
  for (const a of placed) {
    if (a.position[up] <= 1e-9) continue;
    let beneath = 0;
    for (const b of placed) {
      if (Math.abs(b.position[up] + b.dimension[up] - a.position[up]) > 1e-9) continue;
      beneath += shared(a, b, p) * shared(a, b, q);
    }
    if (2 * beneath < a.dimension[p] * a.dimension[q] - 1e-9) return false;
  }
  return true;
}

// The carton may be turned before it is packed: a packing stands when it
// stands with one of the three axes upward.
const stands = (placed) => [0, 1, 2].some((up) => standsWith(placed, up));

function libraryAnswer(shipment) {
  const items = [];
  let need = 0;
  for (const { rec, count } of shipment.items) {
    const c = byRec.get(rec);
    for (let k = 0; k < count; k++) {
      items.push({ name: `${rec}.${k + 1}`, width: c.len, height: c.width, depth: c.height, weight: 0 });
    }
    need += vol(c) * count;
  }
  for (const c of ordered) {
    if (vol(c) < need) continue;
    const bin = { name: String(c.rec), width: c.len, height: c.width, depth: c.height, maxWeight: 1e12 };
    const result = pack3D({ bins: [bin], items });
    if (result.unfitItems.length === 0) {
      const fault = checkPacking([bin.width, bin.height, bin.depth], result.packedBins[0].items, items.length);
      return { rec: c.rec, fault, stands: stands(result.packedBins[0].items) };
    }
  }
  return { rec: 0, fault: '', stands: true };
}

let libFound = 0, libInvalid = 0, libFalling = 0;
let both = 0, libVol = 0, denseVol = 0, gridVol = 0, bothGrid = 0, libVolG = 0;
let libSmaller = 0, denseSmaller = 0, libSmallerGrid = 0;
let unchecked = 0, uncheckedUnsound = 0;
const t0 = process.hrtime.bigint();
for (const s of cases.shipments) {
  const lib = libraryAnswer(s);
  if (lib.rec !== 0) libFound++;
  if (lib.fault) libInvalid++;
  if (!lib.stands) libFalling++;
  if (s.unchecked !== 0) {
    unchecked++;
    if (!s.unchecked_sound) uncheckedUnsound++;
  }
  if (lib.rec !== 0 && s.dense !== 0) {
    both++;
    const lv = vol(byRec.get(lib.rec)) / 1000, dv = vol(byRec.get(s.dense)) / 1000;
    libVol += lv;
    denseVol += dv;
    if (lv < dv) libSmaller++;
    if (dv < lv) denseSmaller++;
  }
  if (lib.rec !== 0 && s.grid !== 0) {
    bothGrid++;
    const lv = vol(byRec.get(lib.rec)) / 1000, gv = vol(byRec.get(s.grid)) / 1000;
    libVolG += lv;
    gridVol += gv;
    if (lv < gv) libSmallerGrid++;
  }
}
const ms = Number(process.hrtime.bigint() - t0) / 1e6;
const n = cases.shipments.length;
console.log(`binpackingjs ${libVersion}, node ${process.version}: ${n} shipments, ${cases.cartons.length} cartons`);
console.log(`library: ${libFound} found, ${libInvalid} packings that do not hold, ` +
            `${libFalling} with an item standing on less than half its base whichever side is up ` +
            `(${ms.toFixed(0)} ms)`);
console.log(`search before laying out at real size: ${unchecked} found, ${uncheckedUnsound} that cannot be laid out`);
console.log(`grid search vs library, ${bothGrid} found by both: ${gridVol.toFixed(1)} L vs ${libVolG.toFixed(1)} L; library smaller in ${libSmallerGrid}`);
console.log(`dense search vs library, ${both} found by both: ${denseVol.toFixed(1)} L vs ${libVol.toFixed(1)} L; library smaller in ${libSmaller}, search smaller in ${denseSmaller}`);
