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
