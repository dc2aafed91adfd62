// Giro form printing: the current giro form (GiroBuf) written onto a
// pre-printed giro form sheet. A form is one label of label sheet printing
// (labels/label_sheet.h): the sheet is laid out by the selected label setting
// (setting 10, "Giroblanketter", holds one form per sheet) and the drawing
// routine of the giro kind is called with each form's cell.
//
// Coordinates are those of label printing: tenths of a millimetre, y up. A
// field box is given by its offsets from the form's left L and top T and its
// size: left L + dx, top T - dy, right L + dx + w, bottom T - dy - h.
//
// Text box: an empty text draws nothing. Otherwise the text (lines broken
// only at CR LF) is measured in the fonts B, N, S, b, n, s in turn (the
// label setting's "stor", "mellan", "liten", then the same at half size);
// the first that fits the box is used, the text centred in the box (the free
// width and height halved and rounded, a half to the even neighbour). When
// none fits, the text is drawn in "s" at the box's top left, unclipped.
//
// Comb field (one pre-printed box per character): the characters are drawn
// from the last to the first, each fitted into its box as above; the first
// box is the field box, and after each character the box moves left by the
// pitch, rounded each time. The amount comb draws AttBetala followed by ".00"
// when it holds no "."; the plus giro form draws the "." like a digit and
// moves 4 further after the 5th and 8th character from the right; the post
// giro form skips the "." with a move of 34 instead of the pitch and moves 7
// further after the 5th and 8th digit drawn.
//
// The fields of each form, in drawing order (dx, dy, w, h; comb pitch):
//   plus giro  gtxt 150,140,900,470   gadrtxt 1100,360,700,220   TillG 1100,100,370,50
//              Mottagare 1100,185,550,140   EgetKonto 1100,625,820,55
//              amount comb 1135,780,55,50 pitch 36.3
//   post giro  Referens comb 1040,140,50,80 pitch 63.5   gtxt 190,260,900,320
//              gadrtxt 1170,360,880,220   TillG comb 1785,140,50,80 pitch 63.5
//              Mottagare 1170,255,880,80   EgetKonto 150,700,650,55
//              amount comb 1855,670,55,80 pitch 63.5
//   bank giro  gtxt 110,90,1930,280   gadrtxt 110,420,1000,180   TillG 1180,670,440,55
//              Mottagare 1150,420,850,180   EgetKonto 110,670,440,55
//              AttBetala 620,670,480,55 (text box, as stored)
// Lnr is never printed, Referens only on the post giro form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "giro/giro_file.h"
#include "labels/label_sheet.h"

class QWidget;

namespace giro {

// A field box: offsets from the form's left and top edges and its size.
struct GiroBox {
  int dx = 0;
  int dy = 0;
  int w = 0;
  int h = 0;
};

// How a field is drawn.
enum class GiroFieldKind { kTextBox, kComb, kPlusAmount, kPostAmount };

// What a field of the form shows.
enum class GiroFieldValue { kGtxt, kGadrtxt, kTillG, kMottagare, kEgetKonto, kReferens, kAmount };

struct GiroField {
  GiroFieldValue value;
  GiroBox box;
  GiroFieldKind kind;
  double pitch = 0;
};

// The fields of the form of `kind` in drawing order (empty for postgiro1 and
// bankgiro1). The form dialogs lay out their fields from the same boxes.
const std::vector<GiroField>& GiroFormFields(Tgirotyp kind);

// The box of `b` in the form whose cell is `form`.
labels::CellRect BoxIn(const labels::CellRect& form, const GiroBox& b);
// The text a field shows of record `r` (the amount comb's text with ".00").
std::string FieldValue(const TGiroRec& r, GiroFieldValue value, GiroFieldKind kind);
// AttBetala cut to 64 characters, with ".00" when it holds no ".".
std::string AmountText(std::string_view attbetala);

// Draws `text` fitted into `box` (see above).
void FitText(std::string_view text, const labels::CellRect& box);

// Where a comb field's characters go: the character's index in the text and
// its box, in drawing order (the last character first). The post giro
// amount's "." takes no box.
struct CombBox {
  std::size_t index;
  labels::CellRect box;
};
std::vector<CombBox> CombBoxes(std::string_view text, const labels::CellRect& box, double pitch,
                               GiroFieldKind kind);
// Draws `text` as a comb field of the given kind starting from `box`.
void DrawComb(std::string_view text, const labels::CellRect& box, double pitch, GiroFieldKind kind);

// The drawing routine handed to label sheet printing: the form of kind
// `value` for GiroBuf in `cell`. Draws nothing once the job is aborted.
void DrawGiroForm(std::string_view text, const labels::CellRect& cell, std::string_view extra,
                  int value);
// Prints one label position's worth of forms of `kind` (the setting's
// copies of cells) inside a running label job.
void PrintGiroForm(Tgirotyp kind);

// The print command "utskrift" after the fields are stored: nothing when
// `copies` < 1; otherwise one label job "giroblanketter" with PrintGiroForm
// `copies` times, counted in the progress window, stopping when cancelled.
// Answers whether the job started and printed.
//
// A form is printed only where it fits whole. It needs the room its fields
// take from its cell's top left corner (the largest dx + w and dy + h of its
// kind: plus giro 1920 x 830, post giro 2050 x 755, bank giro 2040 x 725),
// up to the next cell across and down, and up to the page's edge (give or
// take the strip a printer cannot reach) for the columns and rows after the
// first. When the setting has several columns (or rows) closer than the
// form, nothing is printed: the job is abandoned without a page and an
// information box names label setting 10 (by default "Giroblanketter", one
// form per sheet). Otherwise the job uses the first column and row, and of
// the others only those whose forms end on the page, so that a copy that
// would run off the page goes to the next row or sheet.
bool PrintGiroCopies(Tgirotyp kind, int copies, QWidget* owner);

}  // namespace giro
