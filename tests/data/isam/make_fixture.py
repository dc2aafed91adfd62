#!/usr/bin/env python3
"""Builds the hand-made fileblocks of the engine tests straight from the byte
tables of the formats (not with the engine), so that the tests show the engine
reads files written by the rules.

shop   RecLength 32, one index (KeyLength 8, no duplicates).
       Records 1..70; 4 and then 2 deleted (free chain 2 -> 4 -> end).
       Record r holds DataStatus 0, then the text "item%03d" % r.
       The index holds "k%03d" % r -> r for every live record (68 entries) in a
       two-level tree: page 3 is the root with one item, pages 1 and 2 its
       leaves (33 and 34 items), page 4 is on the page free chain.
       The journal is clean (1 byte).
held   shop in the middle of an AddRec and an AddKey cut by a crash: the data
       header says 71 records (one slot more in the file), the root page's
       separator is changed, the key header says 69 keys; the journal holds the
       before-images (data header, root page, key header) and replay restores
       shop byte for byte.

Run from this folder: python3 make_fixture.py
"""
import struct

REC = 32
KL = 8
PAGE_KEYS = 62
PAGE_LEN = 6 + PAGE_KEYS * (KL + 9)  # 564
ROW = PAGE_LEN  # one index


def data_header(first_free, free_recs, allocated, rec_len, nr_keys, update=0):
    return struct.pack('<iiiiiB', first_free, free_recs, allocated, rec_len, nr_keys, update)


def key_header(first_free, free_pages, allocated, page_len, root, dup, keys, page_keys=62):
    return struct.pack('<iiiiiBBiH', first_free, free_pages, allocated, page_len, root, dup, 0,
                       keys, page_keys)


def item(ref, child, key):
    k = key.encode('cp1252')
    return struct.pack('<iiB', ref, child, len(k)) + k.ljust(KL, b'\0')


def page(left, items):
    return struct.pack('<Hi', len(items), left) + b''.join(items)


def slot(raw, length):
    assert len(raw) <= length
    return raw + b'\0' * (length - len(raw))


def build_data(allocated=70, extra_slots=0):
    out = bytearray(slot(data_header(2, 2, allocated, REC, 1), REC))
    for r in range(1, 70 + 1 + extra_slots):
        rec = struct.pack('<i', 0) + ('item%03d' % r).encode() 
        if r == 4:
            rec = struct.pack('<i', -1) + rec[4:]
        if r == 2:
            rec = struct.pack('<i', 4) + rec[4:]
        out += slot(rec, REC)
    return bytes(out)


live = [r for r in range(1, 71) if r not in (2, 4)]  # 68 records
left_refs, sep_ref, right_refs = live[:33], live[33], live[34:]


def build_index(keys_stored=68, sep_key=None):
    hdr = key_header(4, 1, 4, PAGE_LEN, 3, 0, keys_stored)
    row0 = slot(hdr, ROW)
    p1 = slot(page(0, [item(r, 0, 'k%03d' % r) for r in left_refs]), PAGE_LEN)
    p2 = slot(page(0, [item(r, 0, 'k%03d' % r) for r in right_refs]), PAGE_LEN)
    p3 = slot(page(1, [item(sep_ref, 2, sep_key or 'k%03d' % sep_ref)]), PAGE_LEN)
    p4 = slot(struct.pack('<i', -1) + b'\x55' * 10, PAGE_LEN)  # free page: link, then old bytes
    return row0 + p1 + p2 + p3 + p4


def header_image(index, header28, link=-2):
    return struct.pack('<HH', 1000, index) + slot(header28, 28) + struct.pack('<i', link)


def page_image(index, page_no, left, items):
    body = b''.join(items)
    return struct.pack('<HHH', len(items), index, (left >> 16) & 0xFFFF) + body + \
        struct.pack('<ii', page_no, left)


def main():
    shop_dat = build_data()
    shop_ix = build_index()
    open('shop.DAT', 'wb').write(shop_dat)
    open('shop.IX', 'wb').write(shop_ix)
    open('shop.DIA', 'wb').write(b'\0')

    held_dat = bytearray(build_data(extra_slots=1))
    held_dat[0:21] = data_header(2, 2, 71, REC, 1)
    open('held.DAT', 'wb').write(bytes(held_dat))
    open('held.IX', 'wb').write(build_index(keys_stored=69, sep_key='k999'))
    journal = b'\0'
    journal += header_image(0, data_header(2, 2, 70, REC, 1))
    journal += page_image(1, 3, 1, [item(sep_ref, 2, 'k%03d' % sep_ref)])
    journal += header_image(1, key_header(4, 1, 4, PAGE_LEN, 3, 0, 68))
    open('held.DIA', 'wb').write(journal)


if __name__ == '__main__':
    main()
