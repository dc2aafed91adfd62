// The general-purpose 3D bin-packing library (binpackingjs) as the
// comparisons use it, and the check every packing must pass.
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import path from 'node:path';

// Loads the library installed under LIBRARY_DIR/node_modules.
export async function loadLibrary(libDir) {
  const libRoot = path.join(path.resolve(libDir), 'node_modules', 'binpackingjs');
  const pkg = JSON.parse(readFileSync(path.join(libRoot, 'package.json'), 'utf8'));
  const { pack3D } = await import(
    pathToFileURL(path.join(libRoot, pkg.exports['./3d'].import.default)).href
  );
  return { pack3D, version: pkg.version };
}

export const volume = (c) => c.len * c.width * c.height;

// A packing holds when every box lies inside the carton, no two boxes share
// space and `want` boxes were placed. Boxes are {position: [x, y, z],
// dimension: [l, w, h]}, the carton [l, w, h]. Answers '' or what is wrong.
export function checkPacking(size, placed, want) {
  if (placed.length !== want) return `placed ${placed.length} of ${want}`;
  for (const p of placed) {
    for (let a = 0; a < 3; a++) {
      if (p.position[a] < 0 || p.position[a] + p.dimension[a] > size[a] + 1e-9) {
        return 'a box reaches outside the carton';
      }
    }
  }
  for (let i = 0; i < placed.length; i++) {
    for (let j = i + 1; j < placed.length; j++) {
      const a = placed[i], b = placed[j];
      let apart = false;
      for (let k = 0; k < 3; k++) {
        if (a.position[k] + a.dimension[k] <= b.position[k] + 1e-9 ||
            b.position[k] + b.dimension[k] <= a.position[k] + 1e-9) apart = true;
      }
      if (!apart) return 'two boxes overlap';
    }
  }
  return '';
}

// The library used as a clerk's system would use it: the cartons by ascending
// volume (of equal volumes the higher number first, as the search orders
// them), the first into which every box packs. Answers {rec, fault}; rec 0
// when none holds the order.
export function libraryAnswer(pack3D, ordered, byRec, items) {
  const boxes = [];
  let need = 0;
  for (const { rec, count } of items) {
    const c = byRec.get(rec);
    for (let k = 0; k < count; k++) {
      boxes.push({ name: `${rec}.${k + 1}`, width: c.len, height: c.width, depth: c.height, weight: 0 });
    }
    need += volume(c) * count;
  }
  for (const c of ordered) {
    if (volume(c) < need) continue;
    const bin = { name: String(c.rec), width: c.len, height: c.width, depth: c.height, maxWeight: 1e12 };
    const result = pack3D({ bins: [bin], items: boxes });
    if (result.unfitItems.length === 0) {
      const fault = checkPacking([c.len, c.width, c.height], result.packedBins[0].items, boxes.length);
      return { rec: c.rec, fault };
    }
  }
  return { rec: 0, fault: '' };
}

// The library's split of an order no single carton holds, as a clerk's
// system would make it: the order's boxes handed to the library with enough
// copies of the largest carton as bins (boxes that carton cannot take go to
// copies of the next largest, and so on), then each bin the library filled
// put into the smallest carton the library packs its boxes into. Answers
// librarySplit(order) -> {parcels: [rec, ...], fault} or null when the
// library finds none; `order` is {items: [{rec, count}, ...]}.
export function makeLibrarySplit(pack3D, cartons) {
  const byRec = new Map(cartons.map((c) => [c.rec, c]));
  // Largest first; of equal volumes the lower number first.
  const descending = [...cartons].sort((a, b) => volume(b) - volume(a) || a.rec - b.rec);
  // Smallest first; of equal volumes the higher number first (the search's order).
  const ascending = [...cartons].sort((a, b) => volume(a) - volume(b) || b.rec - a.rec);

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
  return librarySplit;
}
