// The split of oversize orders against a general-purpose library's
// multi-bin packing (binpackingjs), used as a clerk's system would use it:
// the order's boxes handed to the library with enough copies of the largest
// carton as bins (boxes that carton cannot take go to copies of the next
// largest, and so on), then each bin the library filled put into the
// smallest carton the library packs its boxes into. Every packing of the
// library is checked (inside its carton, no overlaps, every box placed).
//
//   node split.mjs SPLIT.json LIBRARY_DIR
//
// SPLIT.json is what `bench_pack_quality --split-cases` writes: the
// register, the oversize orders and the search's parcels (carton numbers).
import { readFileSync } from 'node:fs';
import { checkPacking, loadLibrary, volume } from './library.mjs';

const [casesPath, libDir] = process.argv.slice(2);
if (!casesPath || !libDir) {
  console.error('usage: node split.mjs SPLIT.json LIBRARY_DIR');
  process.exit(2);
}
const { pack3D, version } = await loadLibrary(libDir);
const cases = JSON.parse(readFileSync(casesPath, 'utf8'));
const byRec = new Map(cases.cartons.map((c) => [c.rec, c]));
// Largest first; of equal volumes the lower number first.
const descending = [...cases.cartons].sort((a, b) => volume(b) - volume(a) || a.rec - b.rec);
// Smallest first; of equal volumes the higher number first (the search's order).
const ascending = [...cases.cartons].sort((a, b) => volume(a) - volume(b) || b.rec - a.rec);

const bin = (c, name) => ({ name, width: c.len, height: c.width, depth: c.height, maxWeight: 1e12 });
const boxVolume = (boxes) => boxes.reduce((v, b) => v + b.width * b.height * b.depth, 0);

// The smallest carton into which the library packs all of `boxes`, with its
// packing; null when none.
function smallest(boxes) {
  const need = boxVolume(boxes);
  for (const c of ascending) {
    if (volume(c) < need) continue;
    const result = pack3D({ bins: [bin(c, String(c.rec))], items: boxes });
    if (result.unfitItems.length === 0) return { rec: c.rec, placed: result.packedBins[0].items };
  }
  return null;
}

function librarySplit(order) {
  const all = [];
  for (const { rec, count } of order.items) {
    const c = byRec.get(rec);
    for (let k = 0; k < count; k++) {
      all.push({ name: `${rec}.${k + 1}`, width: c.len, height: c.width, depth: c.height, weight: 0 });
    }
  }
  const byName = new Map(all.map((b) => [b.name, b]));
  let remaining = all;
  const bins = [];
  for (const c of descending) {
    if (remaining.length === 0) break;
    const n = Math.min(remaining.length, 2 * Math.ceil(boxVolume(remaining) / volume(c)) + 2);
    const copies = Array.from({ length: n }, (_, k) => bin(c, `${c.rec}#${k}`));
    const result = pack3D({ bins: copies, items: remaining });
    for (const b of result.packedBins) {
      if (b.items.length > 0) bins.push(b.items.map((p) => byName.get(p.name)));
    }
    remaining = result.unfitItems.map((p) => byName.get(p.name));
  }
  if (remaining.length > 0) return null;
  const parcels = [];
  let fault = '';
  for (const boxes of bins) {
    const p = smallest(boxes);
    if (p === null) return null;
    const c = byRec.get(p.rec);
    fault = fault || checkPacking([c.len, c.width, c.height], p.placed, boxes.length);
    parcels.push(p.rec);
  }
  return { parcels, fault };
}

const litres = (recs) => recs.reduce((v, r) => v + volume(byRec.get(r)), 0) / 1000;
let n = 0, ourParcels = 0, libParcels = 0, ourVol = 0, libVol = 0, invalid = 0;
let fewer = 0, more = 0, smallerVol = 0, largerVol = 0, libNone = 0;
const t0 = process.hrtime.bigint();
for (const [i, order] of cases.orders.entries()) {
  const lib = librarySplit(order);
  const ours = order.parcels;
  if (lib === null) {
    libNone++;
    console.log(`order ${i + 1}: search ${ours.length} parcels ${litres(ours).toFixed(1)} L; library none`);
    continue;
  }
  if (lib.fault) invalid++;
  n++;
  ourParcels += ours.length;
  libParcels += lib.parcels.length;
  ourVol += litres(ours);
  libVol += litres(lib.parcels);
  if (ours.length < lib.parcels.length) fewer++;
  if (ours.length > lib.parcels.length) more++;
  if (ours.length === lib.parcels.length) {
    if (litres(ours) < litres(lib.parcels) - 1e-9) smallerVol++;
    if (litres(ours) > litres(lib.parcels) + 1e-9) largerVol++;
  }
  console.log(`order ${String(i + 1).padStart(2)}: search ${String(ours.length).padStart(2)} parcels ` +
              `${litres(ours).toFixed(1).padStart(7)} L; library ${String(lib.parcels.length).padStart(2)} ` +
              `parcels ${litres(lib.parcels).toFixed(1).padStart(7)} L${lib.fault ? ' (' + lib.fault + ')' : ''}`);
}
const ms = Number(process.hrtime.bigint() - t0) / 1e6;
console.log(`binpackingjs ${version}, node ${process.version}: ${cases.orders.length} orders, ` +
            `${cases.cartons.length} cartons (${ms.toFixed(0)} ms)`);
console.log(`over the ${n} orders both split: search ${ourParcels} parcels ${ourVol.toFixed(1)} L, ` +
            `library ${libParcels} parcels ${libVol.toFixed(1)} L`);
console.log(`search fewer parcels in ${fewer}, more in ${more}; of equal counts search less volume in ` +
            `${smallerVol}, more in ${largerVol}; library packings that do not hold: ${invalid}; ` +
            `library found no split for ${libNone}`);
