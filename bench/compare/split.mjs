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
import { loadLibrary, makeLibrarySplit, volume } from './library.mjs';

const [casesPath, libDir] = process.argv.slice(2);
if (!casesPath || !libDir) {
  console.error('usage: node split.mjs SPLIT.json LIBRARY_DIR');
  process.exit(2);
}
const { pack3D, version } = await loadLibrary(libDir);
const cases = JSON.parse(readFileSync(casesPath, 'utf8'));
const byRec = new Map(cases.cartons.map((c) => [c.rec, c]));
const librarySplit = makeLibrarySplit(pack3D, cases.cartons);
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
