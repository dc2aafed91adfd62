/*
 * Edits one shipment held in SkickaBuf: its number, date, four address lines and inner cartons. It
 * runs the outer-carton search and shows the carton found, or the parcels of a split, with their
 * weights, and it prints address labels and packing slips. tmpSkicka keeps the record as it was
 * when the dialog opened, so that cancel can put it back. OK writes the fields into SkickaBuf and,
 * after a search in this dialog, hands the parcels over through SkickaParcels. The last search
 * lives in lastSearch, and CurrentOutcome decides whether the slip, the picture and the labels may
 * reuse it or must pack or search again.
 */
#include "registers/shipment_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "base/messages.h"
#include "base/text.h"
#include "isam/engine.h"
#include "labels/label_sheet.h"
#include "packing/search.h"
#include "packing/split.h"
#include "platform/host.h"
#include "platform/qt_text.h"
#include "registers/counter_window.h"
#include "registers/inner_carton_grid.h"
#include "registers/pack_files.h"
#include "registers/packing_slip.h"
#include "registers/picture_window.h"
#include "report/writer.h"
#include "shell/scale.h"

namespace registers {

using packing::PaketBuf;
using packing::SkickaBuf;

namespace {

// Source literals are UTF-8, which keeps the Swedish letters intact; text taken from the records
// is Windows-1252 and goes through Win instead.
QString Utf(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Record fields hold Windows-1252 bytes, so every value shown from SkickaBuf or PaketBuf is
// converted here before it reaches a widget.
QString Win(std::string_view win1252) {
  return platform::FromWin(Win1252View(win1252));
}

// Whether the shipment's list holds a carton to pack: a used entry with a
// count above 0.
bool HasInnerCartons(const packing::SkickaRec& s) {
  for (int e = 0; e < packing::kInPaketEntries - 1; ++e) {
    if (s.pakets[e].prec > 0 && s.pakets[e].antal > 0) return true;
  }
  return false;
}

// npakets and kolli are int16_t, so any count is checked with this before it is stored. For
// example, 40000 fails the check and is refused instead of wrapping to a negative number.
bool Fits16(std::int64_t v) {
  return v >= std::numeric_limits<std::int16_t>::min() &&
         v <= std::numeric_limits<std::int16_t>::max();
}

}  // namespace

// Non-empty address lines are joined with CRLF, so lines "A", "" and "C" give two label lines. A
// shipment with no address gives "" even when a weight is known, and callers read "" as "nothing
// to print".
std::string AddressLabelText(const packing::SkickaRec& s) {
  std::string text;
  for (const auto& line : s.adr) {
    if (line.empty()) continue;
    if (!text.empty()) text += "\r\n";
    text += line.view();
  }
  // The weight is added only when an outer carton was chosen, the gross weight is known and no
  // inner carton is left unweighed; otherwise the total would be wrong.
  if (!text.empty() && s.prec > 0 && s.bruttovikt > 0 && s.utanvikt == 0) {
    text += "\r\nvikt " + packing::KgText(s.bruttovikt) + " kg";
  }
  return text;
}

// Without parcels there is one label, or none when the address is empty. With parcels there is one
// label per parcel, each numbered as, for example, "kolli 2 av 3", and carrying only that parcel's
// own weight.
std::vector<std::string> AddressLabelTexts(const packing::SkickaRec& s,
                                           std::span<const KolliRec> parcels) {
  std::vector<std::string> texts;
  if (parcels.empty()) {
    if (std::string text = AddressLabelText(s); !text.empty()) texts.push_back(std::move(text));
    return texts;
  }
  packing::SkickaRec unweighed = s;
  // Zeroing the shipment's gross weight stops AddressLabelText from adding the whole shipment's
  // weight under each parcel's address.
  unweighed.bruttovikt = 0;  // the address alone
  const std::string address = AddressLabelText(unweighed);
  // With no address there are no labels, even when there are parcels.
  if (address.empty()) return texts;
  for (std::size_t k = 0; k < parcels.size(); ++k) {
    const KolliRec& p = parcels[k];
    std::string text =
        address + "\r\nkolli " + std::to_string(k + 1) + " av " + std::to_string(parcels.size());
    // A parcel with an unweighed carton gets no weight line, following the same rule as the whole
    // shipment.
    if (p.bruttovikt > 0 && p.utanvikt == 0)
      text += "\r\nvikt " + packing::KgText(p.bruttovikt) + " kg";
    texts.push_back(std::move(text));
  }
  return texts;
}

// tmpSkicka is copied from SkickaBuf before FormCreate runs, so it holds the record exactly as the
// dialog received it; cancelButtonClick restores it.
TSkickaDlgForm::TSkickaDlgForm(QWidget* owner, bool add)
    : TRecordDialog(owner), adding(add), tmpSkicka(SkickaBuf) {
  setObjectName(QStringLiteral("TSkickaDlgForm"));
  setWindowTitle(QStringLiteral("paketpackning"));
  // Fixed dialog border, no title-bar buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  auto* top = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  top->addLayout(head);

  auto nummer =
      MakeLabeledEdit(this, QStringLiteral("edNummer"), Utf("nummer"), Utf("sändningsnummer"));
  edNummer = nummer.edit;
  SetReadOnlyField(edNummer);
  // Five characters is the width of the shipment number; the field is read-only and only shows the
  // number.
  edNummer->setMaxLength(5);
  auto datum = MakeLabeledEdit(this, QStringLiteral("edDatum"), Utf("datum"), Utf("datum"));
  edDatum = datum.edit;
  edDatum->setMaxLength(10);
  SetSingleLine(edDatum);
  head->addWidget(nummer.box);
  head->addWidget(datum.box);
  head->addStretch(1);

  addressGroup = new QGroupBox(Utf("paket adressat"), this);
  addressGroup->setObjectName(QStringLiteral("GroupBox1"));
  auto* adrLayout = new QVBoxLayout(addressGroup);
  QLineEdit** adr[4] = {&edadr1, &edadr2, &edadr3, &edadr4};
  // Each edit is stored through the adr table into its member pointer, edadr1 to edadr4, in order.
  for (int i = 0; i < 4; ++i) {
    auto* e = new QLineEdit(addressGroup);
    e->setObjectName(QStringLiteral("edadr%1").arg(i + 1));
    // An address line holds 30 characters.
    e->setMaxLength(30);
    SetSingleLine(e);
    adrLayout->addWidget(e);
    *adr[i] = e;
  }
  edadr1->setToolTip(Utf("adressat"));
  edadr1->setStatusTip(Utf("adressat"));
  adressetikettButton = new QPushButton(Utf("adressetikett"), addressGroup);
  adressetikettButton->setObjectName(QStringLiteral("adressetikettButton"));
  adressetikettButton->setToolTip(Utf("skriv ut adressen som etikett"));
  adressetikettButton->setStatusTip(Utf("skriv ut adressen som etikett"));
  adressetikettButton->setAutoDefault(true);
  adrLayout->addWidget(adressetikettButton, 0, Qt::AlignRight);
  top->addWidget(addressGroup);

  innerGroup = new QGroupBox(Utf("innerpaket"), this);
  innerGroup->setObjectName(QStringLiteral("GroupBox2"));
  auto* innerLayout = new QHBoxLayout(innerGroup);
  innerCartonsButton = new QPushButton(Utf("ingående paket"), innerGroup);
  innerCartonsButton->setObjectName(QStringLiteral("BitBtn1"));
  innerCartonsButton->setToolTip(Utf("välj och konfigurera innerpaket"));
  innerCartonsButton->setStatusTip(Utf("välj och konfigurera innerpaket"));
  // Enter on the focused button presses it (OK stays the default in fields).
  innerCartonsButton->setAutoDefault(true);
  auto antal = MakeLabeledEdit(innerGroup, QStringLiteral("edAntalinner"), Utf("antal "),
                               Utf("antal paket"));
  edAntalinner = antal.edit;
  SetReadOnlyField(edAntalinner);
  auto volinner = MakeLabeledEdit(innerGroup, QStringLiteral("edVolinner"), Utf("volym (L)"),
                                  Utf("paket för ingående paket"));
  edVolinner = volinner.edit;
  SetReadOnlyField(edVolinner);
  searchButton = new QPushButton(Utf("leta ytterkartong"), innerGroup);
  searchButton->setObjectName(QStringLiteral("Button1"));
  searchButton->setToolTip(Utf("leta efter lämpligt paket"));
  searchButton->setStatusTip(Utf("leta efter lämpligt paket"));
  // Enter on the focused button presses it (OK stays the default in fields).
  searchButton->setAutoDefault(true);
  innerLayout->addWidget(innerCartonsButton);
  innerLayout->addWidget(antal.box);
  innerLayout->addWidget(volinner.box);
  auto viktinner = MakeLabeledEdit(innerGroup, QStringLiteral("edViktinner"), Utf("vikt (kg)"),
                                   Utf("ingående paketens vikt"));
  edViktinner = viktinner.edit;
  SetReadOnlyField(edViktinner);
  innerLayout->addWidget(viktinner.box);
  innerLayout->addWidget(searchButton);
  densePackingBox = new QCheckBox(Utf("tät packning"), innerGroup);
  densePackingBox->setObjectName(QStringLiteral("densePackingBox"));
  densePackingBox->setToolTip(Utf("prova även tät packning i verkliga mått"));
  densePackingBox->setStatusTip(Utf("prova även tät packning i verkliga mått"));
  innerLayout->addWidget(densePackingBox);
  top->addWidget(innerGroup);

  gbpaket = new QGroupBox(Utf("bästa tillgängliga ytterpaket om det finns"), this);
  gbpaket->setObjectName(QStringLiteral("gbpaket"));
  auto* found = new QGridLayout(gbpaket);
  auto lnr = MakeLabeledEdit(gbpaket, QStringLiteral("edLnr"), Utf("nummer"),
                             Utf("löpnummer för hittat paket"));
  auto name = MakeLabeledEdit(gbpaket, QStringLiteral("edName"), Utf("paket namn"),
                              Utf("namn för hittat paket"));
  auto vol = MakeLabeledEdit(gbpaket, QStringLiteral("edVol"), Utf("volym (L)"),
                             Utf("volym för hittat paket"));
  auto luft = MakeLabeledEdit(gbpaket, QStringLiteral("edLuft"), Utf("Luft (L)"),
                              Utf("volym som är outnyttjad i hittat paket"));
  edLnr = lnr.edit;
  edName = name.edit;
  edVol = vol.edit;
  edLuft = luft.edit;
  for (QLineEdit* e : {edLnr, edName, edVol, edLuft}) SetReadOnlyField(e);
  edName->setText(QStringLiteral("2024-03-24"));
  found->addWidget(lnr.box, 0, 0);
  found->addWidget(name.box, 0, 1, 1, 2);
  found->addWidget(vol.box, 1, 0);
  found->addWidget(luft.box, 1, 1);
  auto brutto = MakeLabeledEdit(gbpaket, QStringLiteral("edBrutto"), Utf("bruttovikt (kg)"),
                                Utf("paketets vikt: innerpaketen och ytterkartongen"));
  edBrutto = brutto.edit;
  SetReadOnlyField(edBrutto);
  found->addWidget(brutto.box, 0, 3);
  packingSlipButton = new QPushButton(Utf("packsedel"), gbpaket);
  packingSlipButton->setObjectName(QStringLiteral("packingSlipButton"));
  packingSlipButton->setToolTip(
      Utf("skriv ut packsedel: vad som ska packas och hur, lager för lager"));
  packingSlipButton->setStatusTip(
      Utf("skriv ut packsedel: vad som ska packas och hur, lager för lager"));
  packingSlipButton->setAutoDefault(true);
  found->addWidget(packingSlipButton, 1, 2, Qt::AlignBottom);
  showPackingButton = new QPushButton(Utf("visa packning"), gbpaket);
  showPackingButton->setObjectName(QStringLiteral("showPackingButton"));
  showPackingButton->setToolTip(Utf("visa packningen, kolli för kolli, utan ny sökning"));
  showPackingButton->setStatusTip(Utf("visa packningen, kolli för kolli, utan ny sökning"));
  showPackingButton->setAutoDefault(true);
  found->addWidget(showPackingButton, 1, 3, Qt::AlignBottom);
  // The parcel count label and the list stay hidden until ShowParcels finds a split.
  kolliLabel = new QLabel(gbpaket);
  kolliLabel->setObjectName(QStringLiteral("kolliLabel"));
  QFont bold = kolliLabel->font();
  bold.setBold(true);
  kolliLabel->setFont(bold);
  found->addWidget(kolliLabel, 2, 0, 1, 4);
  parcelList = new QTreeWidget(gbpaket);
  parcelList->setObjectName(QStringLiteral("parcelList"));
  parcelList->setRootIsDecorated(false);
  parcelList->setUniformRowHeights(true);
  parcelList->setAllColumnsShowFocus(true);
  parcelList->setHeaderLabels({Utf("kolli"), Utf("nummer"), Utf("paket namn"), Utf("antal"),
                               Utf("volym (L)"), Utf("luft (L)"), Utf("brutto (kg)")});
  parcelList->header()->setSectionsMovable(false);
  parcelList->setToolTip(Utf("kollina: ytterkartong, antal paket, volym, luft och bruttovikt"));
  found->addWidget(parcelList, 3, 0, 1, 4);
  kolliLabel->hide();
  parcelList->hide();
  top->addWidget(gbpaket);

  AddButtonRow(top, okButton, "okButton", cancelButton, "cancelButton");
  okButton->setToolTip(Utf("spara och avsluta"));
  okButton->setStatusTip(Utf("spara och avsluta"));
  // Tab reaches the slip, the picture and the parcels after the dialog's
  // own buttons.
  setTabOrder(cancelButton, packingSlipButton);
  setTabOrder(packingSlipButton, showPackingButton);
  setTabOrder(showPackingButton, parcelList);

  connect(okButton, &QPushButton::clicked, this, [this] { okButtonClick(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClick(); });
  connect(innerCartonsButton, &QPushButton::clicked, this, [this] { innerCartonsClick(); });
  connect(searchButton, &QPushButton::clicked, this, [this] { searchClick(); });
  connect(densePackingBox, &QCheckBox::toggled, this, [this](bool on) { densePackingToggled(on); });
  connect(adressetikettButton, &QPushButton::clicked, this, [this] { adressetikettClick(); });
  connect(packingSlipButton, &QPushButton::clicked, this, [this] { packingSlipClick(); });
  connect(showPackingButton, &QPushButton::clicked, this, [this] { showPackingClick(); });

  // FormCreate needs every widget above to exist, because it fills them from SkickaBuf and then
  // fixes the dialog's size.
  FormCreate();
}

TSkickaDlgForm::~TSkickaDlgForm() = default;

// Reads SkickaBuf into the fields, then fits and scales the dialog. fitted_ is set only after
// FixSize, so the ShowParcels call made here does not resize the dialog a second time. The packing
// grid is allocated only when MemCheck allows it, and with nothrow; while PackGrid is null, the
// search, the slip and the picture do nothing.
void TSkickaDlgForm::FormCreate() {
  // Parcels left waiting by a dialog whose OK no store followed are not ours.
  SkickaParcels.reset();
  parcels = StoredSplit(SkickaBuf);
  edNummer->setText(Win(SkickaBuf.Lnr.view()));
  edDatum->setText(Win(SkickaBuf.Date.view()));
  QLineEdit* adr[4] = {edadr1, edadr2, edadr3, edadr4};
  for (int i = 0; i < 4; ++i) adr[i]->setText(Win(SkickaBuf.adr[i].view()));
  edAntalinner->setText(Win(shell::IntZero(SkickaBuf.npakets, 0)));
  edVolinner->setText(Win(shell::RealZero0(SkickaBuf.innervolume, 0)));
  {
    // The blocker stops setChecked from firing densePackingToggled, which would write back into
    // SkickaBuf the value just read from it.
    const QSignalBlocker quiet(densePackingBox);
    densePackingBox->setChecked(packing::DensePacking(SkickaBuf));
  }
  ShowFoundCarton();
  ShowWeights();
  ShowParcels();
  adjustSize();
  shell::ScaleForm(*this);
  shell::FixSize(*this);
  fitted_ = true;
  if (shell::MemCheck(sizeof(packing::PackGrid))) {
    PackGrid.reset(new (std::nothrow) packing::PackGrid());
  }
}

void TSkickaDlgForm::ShowFoundCarton() {
  // With no outer carton, the found-carton fields are left exactly as they are.
  if (SkickaBuf.prec <= 0) return;
  if (const int n = packing::ParcelCount(SkickaBuf); n > 0) {
    double volume = 0;
    // The split's volume is the sum of inner and air volume over all parcels. For example, parcels
    // of 30+5 L and 20+3 L show 58.
    for (const KolliRec& k : parcels) volume += k.innervolume + k.airvolume;
    edLnr->clear();
    edName->setText(QString::number(n) + Utf(" kolli"));
    // If the record counts parcels but none were loaded, the volume stays blank instead of showing
    // 0.
    edVol->setText(parcels.empty() ? QString() : Win(shell::RealZero0(volume, 0)));
    edLuft->setText(Win(shell::RealZero0(SkickaBuf.airvolume, 0)));
    return;
  }
  std::int32_t rc = SkickaBuf.prec;
  bool exst = false;
  bool fileEnd = false;
  // PaketFixt with RcRtn reads carton record rc into PaketBuf by its record number and sets exst
  // when the slot holds a live record.
  PaketFixt(isam::RcRtn, "", rc, exst, fileEnd);
  // A free slot, or a record that does not carry its own number, is not the
  // carton the search found: show no carton rather than whatever is there.
  if (!exst || PaketBuf.Lnr.view() != shell::IntZero(rc, 4)) {
    ClearFoundCarton();
    return;
  }
  edLnr->setText(Win(PaketBuf.Lnr.view()));
  edName->setText(Win(PaketBuf.pnamn.view()));
  edVol->setText(Win(shell::RealZero0(PaketBuf.box.volume, 0)));
  edLuft->setText(Win(shell::RealZero0(SkickaBuf.airvolume, 0)));
}

// The list is shown only when the record counts parcels and the parcels themselves are loaded.
// changed compares the visibility before this call with the new one.
void TSkickaDlgForm::ShowParcels() {
  parcelList->clear();
  const bool split = packing::ParcelCount(SkickaBuf) > 0 && !parcels.empty();
  const bool changed = parcelList->isVisibleTo(this) != split;
  kolliLabel->setVisible(split);
  parcelList->setVisible(split);
  if (split) FillParcels();
  // The dialog has a fixed size: once made, it grows and shrinks with the
  // parcel lines.
  if (changed && fitted_ && layout() != nullptr) {
    // The fixed height from FixSize is lifted first, so that the layout can report the new height
    // it needs.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    // The group's layout too: its size hint is kept until it is told.
    gbpaket->layout()->invalidate();
    layout()->invalidate();
    layout()->activate();
    setFixedHeight(layout()->sizeHint().height());
  }
}

// PaketFixt overwrites PaketBuf for each parcel's carton, so the buffer is saved in kept and
// restored after the loop. The gross column stays blank when the shipment has no weights at all.
// When a parcel holds unweighed cartons, the column shows "saknas för N paket" instead of a
// number.
void TSkickaDlgForm::FillParcels() {
  kolliLabel->setText(QString::number(parcels.size()) + Utf(" kolli"));
  const packing::SkickaRec& s = SkickaBuf;
  const bool anyWeight = s.innervikt > 0 || s.bruttovikt > 0 || s.utanvikt > 0;
  const packing::PaketRec kept = PaketBuf;
  for (std::size_t k = 0; k < parcels.size(); ++k) {
    const KolliRec& p = parcels[k];
    std::int32_t rc = p.prec;
    bool exst = false;
    bool fileEnd = false;
    PaketFixt(isam::RcRtn, "", rc, exst, fileEnd);
    auto* item = new QTreeWidgetItem(parcelList);
    item->setText(0, QString::number(k + 1));
    item->setText(1, Win(shell::IntZero(p.prec, 4)));
    // A carton number that no longer reads as a live record gets an empty name instead of stale
    // text.
    item->setText(2, exst ? Win(PaketBuf.pnamn.view()) : QString());
    item->setText(3, QString::number(p.antal));
    item->setText(4, Win(shell::RealZero0(p.innervolume + p.airvolume, 0)));
    item->setText(5, Win(shell::RealZero0(p.airvolume, 0)));
    QString gross;
    if (anyWeight) {
      gross = p.utanvikt > 0 ? Utf("saknas för ") + QString::number(p.utanvikt) + Utf(" paket")
                             : Win(packing::KgText(p.bruttovikt));
    }
    item->setText(6, gross);
    for (int c : {0, 3, 4, 5, 6}) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  }
  PaketBuf = kept;
  for (int c = 0; c < parcelList->columnCount(); ++c) parcelList->resizeColumnToContents(c);
  // Every line in view, up to eight of them.
  const int rows = std::min<int>(static_cast<int>(parcels.size()), 8);
  // Before any row has a height hint, the font height plus 4 stands in for the row height.
  const int rowH = parcelList->sizeHintForRow(0) > 0 ? parcelList->sizeHintForRow(0)
                                                     : parcelList->fontMetrics().height() + 4;
  // The height is the header, plus the rows (at most eight, the rest scroll), plus both frames,
  // plus 2.
  parcelList->setFixedHeight(parcelList->header()->sizeHint().height() + rows * rowH +
                             2 * parcelList->frameWidth() + 2);
}

void TSkickaDlgForm::ClearFoundCarton() {
  for (QLineEdit* e : {edLnr, edName, edVol, edLuft, edBrutto}) e->clear();
}

// The inner weight is shown only when any weight is known. The gross weight also needs an outer
// carton. When some cartons are unweighed, the tooltip gives GrossWeightText's explanation.
void TSkickaDlgForm::ShowWeights() {
  const packing::SkickaRec& s = SkickaBuf;
  const bool any = s.innervikt > 0 || s.bruttovikt > 0 || s.utanvikt > 0;
  edViktinner->setText(any ? Win(packing::KgText(s.innervikt)) : QString());
  QString gross;
  if (s.prec > 0 && any) {
    gross = s.utanvikt > 0 ? Utf("saknas för ") + QString::number(s.utanvikt) + Utf(" paket")
                           : Win(packing::KgText(s.bruttovikt));
  }
  edBrutto->setText(gross);
  edBrutto->setToolTip(s.utanvikt > 0 && any ? Win(packing::GrossWeightText(s)) : QString());
}

// Writes the edits back into SkickaBuf as Windows-1252. A count that does not parse or does not
// fit in 16 bits leaves npakets as it was. The carton fields edLnr and edName are not copied back.
void TSkickaDlgForm::StoreShipment() {
  SkickaBuf.Lnr = platform::ToWin(edNummer->text());
  SkickaBuf.Date = platform::ToWin(edDatum->text());
  const QLineEdit* adr[4] = {edadr1, edadr2, edadr3, edadr4};
  for (int i = 0; i < 4; ++i) SkickaBuf.adr[i] = platform::ToWin(adr[i]->text());
  if (auto n = ParseInt32(edAntalinner->text()); n && Fits16(*n)) {
    SkickaBuf.npakets = static_cast<std::int16_t>(*n);
  }
  // The volume fields show whole numbers, so the stored volumes become them;
  // an empty field leaves its value alone.
  if (auto v = ParseReal(edVolinner->text())) SkickaBuf.innervolume = *v;
  if (auto v = ParseReal(edLuft->text())) SkickaBuf.airvolume = *v;
}

void TSkickaDlgForm::okButtonClick() {
  // The range is checked before anything is stored, so a refused OK leaves SkickaBuf untouched and
  // the dialog open.
  bool outOfRange = false;
  const auto n = ParseInt32(edAntalinner->text(), &outOfRange);
  if (outOfRange || (n && !Fits16(*n))) {
    ShowStatus(Utf(kCountRangeText));
    shell::ErrBeep();
    return;
  }
  StoreShipment();
  // A search here decided the parcels: the store replaces the stored ones.
  if (searched) {
    SkickaParcels = parcels;
    // A search that found a single carton leaves parcels empty, so kolli becomes 0 and any stored
    // split is dropped.
    SkickaBuf.kolli = static_cast<std::int16_t>(parcels.size());
  }
  QDialog::accept();
}

void TSkickaDlgForm::cancelButtonClick() {
  // Restoring tmpSkicka undoes everything the dialog wrote into SkickaBuf, including the
  // dense-packing flag and any search result.
  SkickaBuf = tmpSkicka;
  SkickaParcels.reset();
  QDialog::reject();
}

// Escape and the title-bar close both come here, so they restore the record just as the cancel
// button does.
void TSkickaDlgForm::reject() {
  cancelButtonClick();
}

void TSkickaDlgForm::innerCartonsClick() {
  TPaketSelectDlg grid(this);
  if (platform::host().ShowModal(grid) != QDialog::Accepted) return;
  // A total the record cannot hold is still shown as it is; OK refuses it.
  if (Fits16(grid.antaltot)) SkickaBuf.npakets = static_cast<std::int16_t>(grid.antaltot);
  // The volume is stored without any range check because it is a real number; only the count must
  // fit the record.
  SkickaBuf.innervolume = grid.volymtot;
  edAntalinner->setText(Win(shell::IntZero(grid.antaltot, 0)));
  edVolinner->setText(Win(shell::RealZero0(grid.volymtot, 0)));
  // The new contents' weight, with the outer carton the shipment holds.
  const packing::PaketRec kept = PaketBuf;
  PaketFileSelect cartons;
  // WeighShipment reads cartons through PaketBuf, which is why the buffer is saved in kept and
  // restored after it.
  packing::WeighShipment(cartons, SkickaBuf);
  PaketBuf = kept;
  ShowWeights();
}

void TSkickaDlgForm::densePackingToggled(bool on) {
  // Only SkickaBuf changes here. The flag is kept through OK and undone by cancel through
  // tmpSkicka.
  packing::SetDensePacking(SkickaBuf, on);
}

void TSkickaDlgForm::searchClick() {
  if (!PackGrid) return;
  // The picture opens only when the search ran and found a carton. A refusal, an empty result or a
  // cancel leaves the status line's message in view.
  if (RunSearch() && lastSearch->found) ShowPackingPicture(this, bm, lastSearch.get());
}

// Returns false only when it refuses to search. After a search that ran, it returns true even when
// nothing was found or the search was cancelled; the result is then in lastSearch through
// AdoptOutcome.
bool TSkickaDlgForm::RunSearch() {
  // Nothing to search with: said in the status line, and nothing changes.
  const char* refusal = nullptr;
  if (PaketFB == nullptr || isam::UsedRecs(PaketFB) < 1) {
    refusal = kNoCartonsText;
  } else if (!HasInnerCartons(SkickaBuf)) {
    refusal = kNoInnerText;
  }
  if (refusal != nullptr) {
    ShowStatus(Utf(refusal));
    shell::ErrBeep();
    return false;
  }
  PaketFileSelect cartons;
  // The counter window reports the search's progress, and its messages go to the status line.
  CounterSearchUi ui(this, [this](std::string_view msg) { ShowStatus(Win(msg)); });
  packing::SearchLog log;
  const bool ok = packing::SearchOuterCarton(cartons, ui, *PackGrid, &log);
  AdoptOutcome(ok, TakeOutcome(ok, *PackGrid, std::move(log)));
  return true;
}

void TSkickaDlgForm::AdoptOutcome(bool ok, PackingOutcome outcome) {
  lastSearch = std::make_unique<PackingOutcome>(std::move(outcome));
  // searched marks that this dialog has decided the parcels, so OK will replace the stored ones
  // and CurrentOutcome will no longer pack the stored split again.
  searched = true;
  // A split found now is the shipment's; a single carton, none found or a
  // cancelled search leaves it none (so a cancel stores no half split).
  parcels = ok ? KolliOf(SkickaBuf, lastSearch->log) : std::vector<KolliRec>{};
  SkickaBuf.kolli = static_cast<std::int16_t>(parcels.size());
  ShowParcels();
  if (!ok) {
    // Nothing found (or the search was cancelled): the shipment holds no
    // outer carton now, so neither the fields nor the picture may keep
    // showing an earlier one, and OK must not store its air. The outcome is
    // the status line's message; an empty picture window would only hide it.
    if (SkickaBuf.prec == 0) ClearFoundCarton();
    ShowWeights();
    // The picture is replaced by a blank one of the same size, so nothing from an earlier search
    // can be shown.
    bm = packing::Picture(bm.width(), bm.height());
    // A cancelled search tried too few cartons to tell that none fits: the
    // status line and the status message say it was cancelled instead.
    if (SearchCancelled(lastSearch->log)) {
      shell::MyMsg = platform::ToWin(Utf(kSearchCancelledText));
      ShowStatus(Utf(kSearchCancelledText));
    }
    return;
  }
  if (PackGrid) packing::DrawPacking(*PackGrid, bm, ToolTipColour());
  ShowFoundCarton();
  ShowWeights();
}

// Packs the stored split again to its planned parcels instead of running a new search. If packing
// fails or gives a different number of parcels, SkickaBuf is put back from kept and false tells
// the caller to search afresh. searched is not set, so OK keeps the stored parcels.
bool TSkickaDlgForm::ReplanStored() {
  if (!PackGrid) return false;
  std::vector<KolliRec> stored = StoredSplit(SkickaBuf);
  if (stored.empty()) return false;
  PaketFileSelect cartons;
  CounterSearchUi ui(this, [this](std::string_view msg) { ShowStatus(Win(msg)); });
  packing::SearchLog log;
  const packing::SkickaRec kept = SkickaBuf;
  if (!packing::PackPlannedSplit(cartons, ui, *PackGrid, PlansOf(stored), &log) ||
      log.parcels.size() != stored.size()) {
    SkickaBuf = kept;
    return false;
  }
  lastSearch = std::make_unique<PackingOutcome>(TakeOutcome(true, *PackGrid, std::move(log)));
  parcels = std::move(stored);
  packing::DrawPacking(*PackGrid, bm, ToolTipColour());
  ShowFoundCarton();
  ShowWeights();
  ShowParcels();
  return true;
}

// lastSearch is reused when the shipment's carton list is byte-for-byte the one that was searched,
// and SkickaBuf.prec still holds the carton it chose, or 0 when it found none. For example, if it
// found record 12 and prec is 12, it is reused. Otherwise a stored split is packed again, or a new
// search runs. Returns false only when that search is refused.
bool TSkickaDlgForm::CurrentOutcome() {
  if (lastSearch != nullptr &&
      std::memcmp(lastSearch->pakets, SkickaBuf.pakets, sizeof SkickaBuf.pakets) == 0) {
    const packing::SearchLog& log = lastSearch->log;
    // The carton it found: the first parcel's for a split.
    const std::int32_t chosen = !log.parcels.empty()  ? log.parcels.front().rec
                                : log.cartons.empty() ? 0
                                                      : log.cartons.back().rec;
    if (lastSearch->found ? chosen > 0 && chosen == SkickaBuf.prec : SkickaBuf.prec == 0)
      return true;
  }
  // A stored split, not yet searched over in this dialog, packs again.
  const bool stored = !searched && packing::ParcelCount(SkickaBuf) > 0;
  if (stored && ReplanStored()) return true;
  if (!RunSearch()) return false;
  // The stored split could not be packed as planned and a new search replaced it, so the status
  // line says so unless that search was cancelled.
  if (stored && !SearchCancelled(lastSearch->log)) ShowStatus(Utf(kReplannedText));
  return true;
}

}  // namespace registers

namespace registers {

// The label uses the address as it is typed, even before OK stores it. An empty address is refused
// with a message and a beep.
void TSkickaDlgForm::adressetikettClick() {
  packing::SkickaRec shown = SkickaBuf;
  const QLineEdit* adr[4] = {edadr1, edadr2, edadr3, edadr4};
  for (int i = 0; i < 4; ++i) shown.adr[i] = platform::ToWin(adr[i]->text());
  if (AddressLabelText(shown).empty()) {
    ShowStatus(Utf(kNoAddressText));
    shell::ErrBeep();
    return;
  }
  // A split whose stored parcels are not whole is found again first, so
  // that each parcel gets its label.
  if (packing::ParcelCount(SkickaBuf) > 0 && parcels.empty()) {
    if (!PackGrid || !CurrentOutcome() || SearchCancelled(lastSearch->log)) return;
    // CurrentOutcome may have changed the carton, parcel count and weights in SkickaBuf, so shown
    // takes them over before the labels are made.
    shown.kolli = SkickaBuf.kolli;
    shown.prec = SkickaBuf.prec;
    shown.bruttovikt = SkickaBuf.bruttovikt;
    shown.utanvikt = SkickaBuf.utanvikt;
  }
  const std::vector<std::string> texts =
      AddressLabelTexts(shown, packing::ParcelCount(shown) > 0 ? std::span<const KolliRec>(parcels)
                                                               : std::span<const KolliRec>());
  if (labels::EtikettStart("etiketter", this)) {
    const int n = static_cast<int>(texts.size());
    // report::Aborted lets the user stop the job between labels; the labels already sent stay
    // sent.
    for (int i = 0; i < n && !report::Aborted(); ++i) {
      report::ShowCount(i + 1, n);
      labels::EtikettPrint(labels::DrawLabel, texts[static_cast<std::size_t>(i)], "", 0);
    }
  }
  // EtikettStop is called even when EtikettStart fails.
  labels::EtikettStop();
  // Where the job went ("sparad som ..."), or why it did not go.
  if (Win1252String msg; shell::TakeStatusMsg(&msg)) ShowStatus(platform::FromWin(msg));
}

void TSkickaDlgForm::packingSlipClick() {
  if (!PackGrid) return;
  // The last search serves while the shipment still lists the cartons it
  // was run on and still holds what it found; a stored split packs again.
  if (!CurrentOutcome()) return;
  // A cancelled search prints no slip: its result is not a complete packing.
  if (SearchCancelled(lastSearch->log)) return;
  // The shipment as the dialog shows it.
  packing::SkickaRec shown = SkickaBuf;
  shown.Lnr = platform::ToWin(edNummer->text());
  shown.Date = platform::ToWin(edDatum->text());
  const QLineEdit* adr[4] = {edadr1, edadr2, edadr3, edadr4};
  for (int i = 0; i < 4; ++i) shown.adr[i] = platform::ToWin(adr[i]->text());
  PrintPackingSlip(shown, *lastSearch, this);
  // Where the job went ("sparad som ..."), or why it did not go.
  if (Win1252String msg; shell::TakeStatusMsg(&msg)) ShowStatus(platform::FromWin(msg));
}

void TSkickaDlgForm::showPackingClick() {
  if (!PackGrid) return;
  // The picture is redrawn from the current outcome, which may be reused, packed again from the
  // stored split, or newly searched.
  if (CurrentOutcome() && lastSearch->found) ShowPackingPicture(this, bm, lastSearch.get());
}

}  // namespace registers
