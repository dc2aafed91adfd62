/*
 * Turns message numbers into Swedish texts and shows them, either as a host message box or as the
 * status message. kCatalog is a compile-time table sorted by number; Lookup binary-searches it,
 * and msgtext turns the hit, or a fallback naming the number, into a text of at most 100
 * characters. MsgBox and MsgBoxNoConv both go through ShowBox. It chooses caption and buttons from
 * the hundreds of the kind, and for the status form it stores the text in the calling thread's
 * MyMsg instead of opening a box. MsgNr first fills MyMsg with a catalog text chosen by the last
 * two digits of the kind, then shows MyMsg the same way. TakeStatusMsg lets the status line pick
 * up MyMsg only when it has changed since it was last shown.
 */
#include "base/messages.h"

#include <algorithm>
#include <iterator>

#include "base/codepage.h"
#include "base/text.h"
#include "isam/errors.h"
#include "platform/host.h"

namespace shell {

// Written by ShowBox in the status form and by MsgNr; each thread sees only its own copy.
thread_local MyMsgStrng MyMsg;
// Not per thread: it holds what TakeStatusMsg last handed out, whichever thread's MyMsg that was.
MyMsgStrng LastShownMsg;

namespace {

// One catalog row: a message number and its text.
struct CatalogEntry {
  std::int32_t nr;
  const char* text;  // Windows-1252; 101, 209, 349, 365, 366, 530, 539 and 10193 hold DOS letters
};

// Sorted by number. Numbers without an entry (and the empty entries 7, 9, 10,
// 11, 13, 14, 300, 400, 500, 600, 700, 800, 900, 996..999) take the fallback.
constexpr CatalogEntry kCatalog[] = {
    {-15, "Ogiltigt drivrutinnummer"},
    {-14, "Ogiltigt fontnummer"},
    {-13, "Ogiltig fontfil"},
    {-12, "Grafiskt: I/O fel"},
    {-11, "Grafikfel"},
    {-10, "Ogiltig grafikmod"},
    {-9,
     "Minne r\xE4"
     "cker inte f\xF6r att ladda font"},
    {-8, "Fontfil ej funnen"},
    {-7, "Minne slut vid flood-fyllning"},
    {-6, "Minne slut vid svepfyllning"},
    {-5, "Minne saknas f\xF6r att ladda drivrutin"},
    {-4, "Ogiltig drivrutinfil"},
    {-3, "Grafikdrivrutinfil ej funnen"},
    {-2,
     "Grafikh\xE5rdvara ej uppt\xE4"
     "ckt"},
    {-1, "Grafik ej initierad"},
    {0, "Inget fel!"},
    {1, "Ogiltig DOS-funktionskod"},
    {2, "Hittar ej filen"},
    {3, "Filv\xE4gen ej funnen"},
    {4, "F\xF6r m\xE5nga \xF6ppna filer"},
    {5, "Fil\xE5tkomst f\xF6rv\xE4gras"},
    {6, "Ogiltigt filnummer"},
    {8,
     "Otillr\xE4"
     "ckligt minne"},
    {12, "Ogiltig fil\xE5tkomstkod"},
    {15, "Ogiltig skivenhet"},
    {16, "Kan ej avl\xE4gsna aktuell katalog"},
    {17, "Kan ej g\xF6ra namnbyte mellan skivenheter"},
    {99, "."},
    {100, "L\xE4sfel p\xE5 skivan"},
    {101, "Skrivfel p\x86 skivan"},
    {102, "Filen har ej kopplats med Assign"},
    {103, "Filen ej \xF6ppen"},
    {104, "Filen ej \xF6ppen f\xF6r l\xE4sning"},
    {105, "Filen ej \xF6ppen f\xF6r skrivning"},
    {106, "Ogiltigt numeriskt format"},
    {150, "Skivan \xE4r skrivskyddad"},
    {151, "Ok\xE4nd enhet"},
    {152, "Skivenheten ej redo"},
    {153, "Ok\xE4nt kommando"},
    {154, "CRC-fel i data"},
    {155, "Fel p\xE5 anropsstrukturens l\xE4ngd"},
    {156, "Skrivs\xF6kfel"},
    {157, "Ok\xE4nd mediatyp"},
    {158, "Sektor ej funnen"},
    {159, "Inget papper i skrivaren"},
    {160, "Skrivfel"},
    {161, "L\xE4sfel"},
    {162, "H\xE5rdvarufel"},
    {200, "Division med noll"},
    {201, "Gr\xE4nskontrollfel"},
    {202, "Stack-overflow (spill)"},
    {203, "Heap-overflow (spill)"},
    {204, "Ogiltig pekaroperation"},
    {205, "Flyttals-overflow (spill)"},
    {206, "Flyttals-underflow"},
    {207, "Ogiltig flyttalsoperation"},
    {208, "Overlayhanterare oinstallerad"},
    {209, "Fel vid l\x84sning av overlayfil"},
    {210, "Objektet inte installerat"},
    {211, "Anrop till abstrakt metod"},
    {212, "Stream registrering error"},
    {213, "Collection index utanf\xF6r gr\xE4nserna"},
    {214, "Collection overflow"},
    {215, "Aritmetiskt overflow"},
    {216, "Generellt skyddsfel GPfault"},
    {251, "SB: tag field, wrong variant"},
    {252, "SB: pointer operation on nil-pointer"},
    {253, "SB: arithmetic overflow"},
    {280, "SB: bp register bad value, overlay system error"},
    {281, "SB: Wrong file, file opened is not overlay file"},
    {282, "SB: overlay error during memoryallocation in conventional area"},
    {283, "SB: heap size is too small for conventional memory neede for overlay"},
    {284, "SB: overlay error memory allocate/reallocate in conventional area"},
    {285, "SB: ems memory manager error"},
    {286, "SB: overlay manager failed to allocate memory in ems area"},
    {287, "SB: call was made to temporary overlay after overlay manager init"},
    {301, "Kommunikationsfel"},
    {302, "Till directory:"},
    {303, " existerar redan. Kopiera "},
    {304, "Kan ej kopiera till mig sj\xE4lv!"},
    {305, "\xD6nskas m\xF6jlighet att \xE4ndra f\xE4rger?"},
    {306, "Kan ej l\xE4sa sektorn"},
    {307, "Radering av valda filer. \xC4r du s\xE4ker "},
    {308, "Tryck <PgDn> f\xF6r n\xE4sta sida. <Esc> avbryter, <P> Printa, <D> Delete, <C> Copy"},
    {309, "Tom fil!"},
    {310, "Gammalt filnamn:"},
    {311, "Nytt filnamn   :"},
    {312, ". Ange filmask:"},
    {313, "Bibliotekslista"},
    {314, "Filutskrifter till printern"},
    {315, "Filradering"},
    {316, "Filnamn\xE4ndring"},
    {317, "Filkopiering"},
    {318, "VisaTextFil"},
    {319, "VisaBildFil"},
    {320, "FilEditSektor"},
    {321, "Fildelning"},
    {322, "Till filnamn utan extension:"},
    {323, "Max antal kilobytes/fil:"},
    {324, "Datafiler saknas/ ej i aktuellt bibliotek"},
    {325, "Filerna \xF6ppna...."},
    {326, "Filerna st\xE4ngda.."},
    {327, "Printerutskrift p\xE5g\xE5r...."},
    {328, " <Esc> avbryter..."},
    {329, "Printerutskriften klar..!"},
    {330, "Databas ej vald/ datafiler saknas!"},
    {331, "Antal kopior: "},
    {332, "V\xE4nstermarginal: "},
    {333, "V\xE4nstermarginal h\xF6-etikett:"},
    {334, "\xC4r etikettremsan r\xE4tt inst\xE4lld?"},
    {335, "Etikett"},
    {336, "PostGiroblanketter:"},
    {337, " kopior"},
    {338, "Skrivaren r\xE4tt inst\xE4lld?"},
    {339, "BankGiroblanketter:"},
    {340, "Till konto nr:"},
    {341, "Betalningsmottagare:"},
    {342, "Eget kontonr. vid girering:"},
    {343, "Att betala:"},
    {344, "Meddelande."},
    {345, "Avs\xE4ndare."},
    {346, "Ange loggfil:"},
    {347, "Kan ej skapa loggfilen"},
    {348, "Terminalmode. F5, Meny. Ctrl-E, Avsluta."},
    {349, "F1-Meny, Cl-E-\x8Fter"},
    {350, "L\xE4s fr\xE5n debugfil:"},
    {351, "Ange debugfil:"},
    {352, "Kan ej \xF6ppna debugfilen"},
    {353, "Kan ej skapa debugfilen"},
    {354, "Kommunikationstid (hh:mm:ss):"},
    {355, "Tidsf\xF6rdr (s/1000):"},
    {356, "Tryck tangent. "},
    {357, "Kan ej finna hj\xE4lp f\xF6r kommandot:"},
    {358, "Kan ej finna hj\xE4lpfilen"},
    {359, "Overlayfilen ej funnen"},
    {360, "Plotterpenna nr:"},
    {361, "Pennbyte "},
    {362, "  Tryck <CR>"},
    {363, "Plotterutskrift p\xE5g\xE5r! "},
    {364, "Printerspoolen klar"},
    {365, "Printererror. \x8F\xC5tg\x84rda! Printerutskriften klar att forts\x84tta?"},
    {366, "Printererror. \x8F\xC5ter till DOS?"},
    {367, "Skrivfel. Skivan m\xF6jligen full. \xC4r skivan utbytt?"},
    {368, "Kan ej \xF6ppna buffertfilen"},
    {369, "Ange fottext vid utskrift:"},
    {370, "Fottext: "},
    {371,
     "Avbryta p\xE5g\xE5"
     "ende spoolutskrift?"},
    {372, "Spoolutskrift p\xE5g\xE5r"},
    {373, "Printerbuffertfil, <Esc> nollst\xE4ller till printer."},
    {374, "Fel MS-Dosversion. Anv\xE4nd versioner f.o.m. 2.0>."},
    {375, "Ange dataDir:"},
    {376, "Kan ej utf\xF6ra PUSH screen. Maxantalet \xF6verskridet."},
    {377, "Kan ej utf\xF6ra PUSH line. Maxantalet \xF6verskridet."},
    {378, "Screenpekaren ej initierad!"},
    {379, "Filsammanslagning"},
    {401, "Ange screenFil:"},
    {402, "Kan ej skapa ScreenFilen"},
    {403, "Dumpar screenen till filen"},
    {404, "Minnet slut! Kan ej lagra screenfil"},
    {501, "S\xF6kstr\xE4ng:"},
    {502, "Raderad!              "},
    {503, "Nytt dataDir:"},
    {504, "Befintliga datafiler kommer att f\xF6rst\xF6ras. OK?"},
    {505, "Etappresultat t.o.m. etapp:"},
    {506, "Klubblottat!"},
    {507, "Gemensam startordning!"},
    {508, "Jaktstartordning!"},
    {509, "M\xE4rkestabell:"},
    {510, "Skapa nytt bibliotek: "},
    {511, "Kan ej skapa bibliotek: "},
    {512, "DuRoziVez"},
    {513, " kopierad till "},
    {514, " ..ej.. "},
    {515, " ..lyckad kopiering!!"},
    {516, "Fel vid kopiering!!"},
    {517, " .Vid kopiering "},
    {518, "Kan ej \"Rename\" fil "},
    {519, " misslyckad \"indexBuild\" "},
    {520, " indexerar fil: "},
    {521, " ...klart!!"},
    {522, "Kan ej bygga ytterligare index om inte \"VeVev\" vald!"},
    {523, "Nummer: "},
    {524, " felaktig klubb!"},
    {525, "\xC4r du s\xE4ker (J/N): "},
    {526, "Max antal t\xE4vlingar uppn\xE5tt, kan ej addera fler!"},
    {527, "Max antal sammanslagna t\xE4vlingar uppn\xE5tt, Kan ej addera fler!"},
    {528, " Vid initiering av rutvariabler!"},
    {529, "Printerbuffert ej till\xE5ten f\xF6r listan."},
    {530, "Klass, bana eller <Cr> f\x94r alla klasser:"},
    {531, "Antal banor utskrivna:"},
    {532, "Antal kontroller utskrivna:"},
    {533, "Banan eller klassens bana ej funnen "},
    {534, "Inga banor f\xF6r etappen!"},
    {535, "Ange kodnummerintervall f\xF6r utskrift:"},
    {536, "Kontroller och/eller banor ej definierade!"},
    {537, "PilUp PilDn PilRight PilLeft Esc"},
    {538, "Betalning fr\xE5n klubb:"},
    {539, "Klubben deltar ej p\x86 t\x84vlingen!"},
    {540, "Nytt speakdatadir:"},
    {541, "Klass, bana:"},
    {542, " InBetalt:"},
    {543, "Summa betalt:"},
    {544, "Logi mm:"},
    {545, "Grupplottat!"},
    {546, "Skidlottat!"},
    {990, "F\xF6rs\xF6k att l\xE4sa record utanf\xF6r filen!"},
    {991, "Sektorn raderad!"},
    {992, "Ange dataBasens filnamn :"},
    {993, "Ange indexFilens filnamn:"},
    {994, "Ange extraindexFilens filnamn:"},
    {995, "Ange datafilens programtyp med piltangenterna:"},
    {isam::kPathNotFound, "Filv\xE4gen finns inte!"},
    {isam::kTooManyOpenFiles, "F\xF6r m\xE5nga filer \xF6ppna!"},
    {isam::kDirectoryFull, "Biblioteket fullt"},
    {isam::kFileNotFound, "Filen ej funnen"},
    {isam::kInvalidHandle, "Ogiltig filbeskrivning"},
    {isam::kReadTooLong, "F\xF6rs\xF6k att l\xE4sa mer \xE4n 65535 bytes"},
    {isam::kWriteTooLong, "F\xF6rs\xF6k att skriva mer \xE4n 65535 bytes"},
    {isam::kTooFewBuffers, "GetPageStack: Storleken av @ \xE4r mindre \xE4n MaxHeight"},
    {isam::kAddRecUndone, "AddRec: IOerror, reparationen lyckad"},
    {isam::kDeleteRecUndone, "DeleteRec: IOerror, reparatonen lyckad"},
    {isam::kAddKeyUndone, "AddKey: IOerror, lyckad reparation"},
    {isam::kDeleteKeyUndone, "DeleteKey: IOerror, lyckad reparation"},
    {isam::kIndexOpenFailed, "OpenFileBlock: Indexfilen redan \xF6ppen"},
    {isam::kDamagedHeader, "OpenFileBlock: Skadat filhuvud"},
    {isam::kDamagedPage, "GetPage: Skadad indexsida"},
    {isam::kRecLengthTooSmall, "MakeFileBlock: 21<DataStorleken>2147MB"},
    {isam::kOpenNoMemory, "OpenFileBlock: Minnet slut"},
    {isam::kMakeNoMemoryUnused, "MakeFileBlock: Minnet slut"},
    {isam::kMakeTooManyKeys, "MakeFileBlock: 0<@>MaxNrOfKeys"},
    {isam::kMakeKeyLength, "MakeFileBlock: @>MaxNrOfKeys"},
    {isam::kOpenTooManyKeys, "OpenFileBlock: Fler \xE4n 750 index/fel dosfil"},
    {isam::kShortRead, "L\xE4sning av fel antal bytes"},
    {isam::kShortWrite, "Skrivning av fel antal bytes"},
    {isam::kCloseNotOpen, "CloseFileBlock: Filen ej \xF6ppen"},
    {isam::kMakeNoMemory, "MakeFileBlock: Minnet slut"},
    {isam::kOpenListNoMemory, "OpenFileBlock: Minnet slut"},
    {isam::kBadPageLength, "OpenFileBlock: Fel KeyLen/PageSize"},
    {isam::kGeneralFailure, "Generellt fel"},
    {isam::kBadOpeningMode, "Ogiltigt \"opening mode\""},
    {isam::kCloseFailed, "CloseFileBlock: Ej korrekt st\xE4ngd"},
    {isam::kUsedKeysParameter, "UsedKeys: Ogiltig parameter"},
    {isam::kSearchKeyAndRefParameter, "SearchKeyAndRef: Ogiltig parameter"},
    {isam::kDamagedFreeChain, "FindKeyAndRef: Ogiltig parameter"},
    {isam::kClearKeyParameter, "ClearKey: Ogiltig parameter"},
    {isam::kNextKeyParameter, "NextKey: Ogiltig parameter"},
    {isam::kPrevKeyParameter, "PrevKey: Ogiltig parameter"},
    {isam::kFindKeyParameter, "FindKey: Ogiltig parameter"},
    {isam::kSearchKeyParameter, "SearchKey: Ogiltig parameter"},
    {isam::kKeyExistsParameter, "KeyExists: Ogiltig parameter"},
    {isam::kNextDiffKeyParameter, "NextDiffKey: Ogiltig parameter"},
    {isam::kAddKeyParameter, "AddKey: Ogiltig parameter"},
    {isam::kDeleteKeyParameter, "DeleteKey: Ogiltig parameter"},
    {isam::kRecoveryFailed, "Reparationsf\xF6rs\xF6ket misslyckades"},
    {isam::kExtendHandlesDosVersion, "IsamExtendHandles: Endast DOS-3.3 och senare"},
    {isam::kExtendHandlesNoMemory, "IsamExtendHandles: Minnet slut"},
    {isam::kExtendHandlesFailed, "IsamExtendHandles: DOSerror"},
    {isam::kPutRecZeroUnused, "PutRec: F\x94rs\x94k att skriva record noll"},
    {isam::kUndeleteNotDeleted, "UndeleteRec: Posten ej tidigare raderad"},
    {isam::kKeyNotFound, "FindKey: Ej funnen"},
    {isam::kRecordLocked, "GetNetRecReadOnly: Posten l\xE5st"},
    {isam::kNoKeyAtOrAbove, "SearchKey: Ej funnen"},
    {isam::kDeleteKeyNotFound, "DeleteKey: Ej funnen"},
    {isam::kDuplicateKey, "AddKey: Existerar redan som unik"},
    {isam::kNextDiffKeyNotFound, "NextDiffKey: Ej funnen"},
    {isam::kPrevDiffKeyNotFound, "PrevDiffKey: Ej funnen"},
    {isam::kNoNextKey, "NextKey: Finns ej"},
    {isam::kNextKeySequence, "NextKey: Sekvensiellt anrop ej till\xE5ten"},
    {isam::kNoPrevKey, "PrevKey: Finns ej"},
    {isam::kPrevKeySequence, "PrevKey: Sekevensiellt anrop ej till\xE5ten"},
    {isam::kFindKeyAndRefNotFound, "FindKeyAndRef: Ej funnen"},
    {isam::kBadLockMode, "InitIsam:"},
    {isam::kLockStopFailed, "ExitIsam:"},
    {isam::kCloseUnlockFailed,
     "CloseFileBlock: Misslyckat f\xF6rs\xF6k att avl\xE4gsna l\xE4sl\xE5set"},
    {isam::kLockFileBlockFailed, "LockFileBlock: Misslyckat f\xF6rs\xF6k att l\xE5sa filblock"},
    {isam::kRebuildFileMissing, "Rebuild: Kan ej finna filen"},
    {isam::kRebuildNoMemory, "Rebuild: Minnesbrist f\xF6r interna buffertar"},
    {isam::kRebuildRecordTooLong, "Rebuild: Dataposten st\xF6rre \xE4n 65535"},
    {isam::kReorgFileMissing, "Reorg: Kan ej finna filen"},
    {isam::kReorgNoMemory, "Reorg: Minnesbrist f\xF6r interna buffertar"},
    {isam::kReorgRecordTooLong, "Reorg: Dataposten st\xF6rre \xE4n 65535"},
};

// Checks at compile time that the numbers strictly increase, which rules out both disorder and
// duplicates. A new row, including one named by an isam constant, must go where its value sorts,
// or the build fails.
constexpr bool SortedOnce() {
  for (std::size_t i = 1; i < std::size(kCatalog); ++i) {
    if (kCatalog[i - 1].nr >= kCatalog[i].nr) return false;
  }
  return true;
}
static_assert(SortedOnce(), "the catalog is looked up by binary search: sorted, each number once");

// The longest text msgtext returns. Catalog texts and the prefixed engine texts are both cut to
// it.
constexpr std::size_t kMsgTextMax = 100;
// The limit ShowBox applies. It equals the capacity of MyMsgStrng, so a status text is stored
// without a further cut by ShortString.
constexpr std::size_t kMsgMax = 160;

// lower_bound finds the first row whose number is not below nr. Only an exact match yields its
// text; otherwise the result is null, which msgtext turns into a fallback. This relies on the
// order SortedOnce enforces.
const char* Lookup(std::int32_t nr) {
  auto it = std::lower_bound(std::begin(kCatalog), std::end(kCatalog), nr,
                             [](const CatalogEntry& e, std::int32_t n) { return e.nr < n; });
  return it != std::end(kCatalog) && it->nr == nr ? it->text : nullptr;
}

// Both box entry points end here. The hundreds of the kind choose the form. Kind 331 gives 300, an
// error box with Abort, Retry and Ignore. Kind 207 gives 200, an info box with OK. A kind such as
// 499 matches no form and keeps the error caption with OK only. The text is cut to 160 characters
// before anything else.
int ShowBox(std::int32_t kind, Win1252View text, bool convert) {
  Win1252String t(text.substr(0, kMsgMax));
  const std::int32_t form = kind / 100 * 100;
  const char* caption = "error";
  unsigned flags = platform::kFlagOk;
  if (form == kInfo) {
    caption = "info";
    flags = platform::kFlagOk | platform::kFlagIconExclamation;
  } else if (form == kQuestion) {
    caption = "??";
    flags = platform::kFlagYesNo;
  } else if (form == kError) {
    flags = platform::kFlagAbortRetryIgnore;
  }
  // Conversion runs only when the text holds one of the DOS byte values. It runs before the status
  // branch, so MyMsg also receives the converted text, and the result is cut again to the same
  // limit.
  if (convert && HasDosSwedishLetter(t)) {
    t = DosToWin1252(t);
    if (t.size() > kMsgMax) t.resize(kMsgMax);
  }
  // Status form: no box is opened, and the caller always gets kResultOk.
  if (form == kStatus) {
    MyMsg = t;
    return platform::kResultOk;
  }
  // The host gets UTF-8, every box is kept on top, and the host's answer goes back to the caller
  // unchanged.
  return platform::host().MessageBox(caption, platform::Win1252ToUtf8(t),
                                     flags | platform::kFlagTopMost);
}

}  // namespace

// Numbers in the engine range always get the "Btree: " prefix. They carry their catalog text when
// there is one; otherwise the number is right-aligned in six columns. Other numbers take their
// catalog text when it is non-empty, and a fallback naming the number otherwise.
Win1252String msgtext(std::int32_t nr) {
  const char* entry = Lookup(nr);
  std::string out;
  if (nr >= isam::kEngineFirst && nr <= isam::kEngineLast) {
    // The engine's I/O-result number has its own wording instead of a catalog text.
    if (nr == isam::kIoResult) {
      out = "Btree: IOresult=" + IntRight(nr - isam::kIoResult, 3);
    } else if (entry != nullptr) {
      out = std::string("Btree: ") + entry;
    } else {
      out = "Btree: errornr=" + IntRight(nr, 6);
    }
  } else if (entry != nullptr && *entry != '\0') {
    out = entry;
  } else {
    // substr keeps the first six characters when the number needs more than six columns: -1234567
    // becomes -12345.
    out = "Ok\xE4nt nummer i msgtextanrop= " + IntRight(nr, 6).substr(0, 6);
  }
  if (out.size() > kMsgTextMax) out.resize(kMsgTextMax);
  return Win1252String(std::move(out));
}

// Converts DOS letters before showing, which suits catalog texts, since some of them keep such
// letters.
int MsgBox(std::int32_t kind, Win1252View text) {
  return ShowBox(kind, text, true);
}

// Shows the bytes as given, for texts in which values such as 132 or 148 stand for their
// Windows-1252 characters.
int MsgBoxNoConv(std::int32_t kind, Win1252View text) {
  return ShowBox(kind, text, false);
}

// Take kind 331 as an example. The last two digits, 31, put text 325 into MyMsg. The hundreds,
// 300, show it in an error box, where Abort answers false. kOwnText and every unlisted value leave
// MyMsg as the caller filled it. A negative kind gives a negative remainder and behaves the same
// way.
bool MsgNr(std::int32_t kind) {
  switch (kind % 100) {
    case kClearMsg:
    case kClearMsgToo:
      // Both clear codes empty MyMsg, so the box or status line that follows shows an empty text.
      MyMsg = "";
      break;
    case kNoDataFiles:
      MyMsg = msgtext(324);
      break;
    case kFilesOpen:
      MyMsg = msgtext(325);
      break;
    case kFilesClosed:
      MyMsg = msgtext(326);
      break;
    case kPrintDone:
      MyMsg = msgtext(329);
      break;
    case kNoDatabase:
      MyMsg = msgtext(330);
      break;
    default:
      break;
  }
  // MyMsg goes through MsgBox, so the DOS-letter conversion applies. For a kind below 100 the text
  // is stored back into MyMsg instead of being shown in a box.
  int r = MsgBox(kind, MyMsg);
  // Every answer that lets the operation continue counts as true, including no answer at all
  // (kResultNone). No, Abort and any other answer count as false.
  switch (r) {
    case platform::kResultNone:
    case platform::kResultOk:
    case platform::kResultRetry:
    case platform::kResultIgnore:
    case platform::kResultYes:
      return true;
    default:
      return false;
  }
}

// The comparison is by text, so setting MyMsg to the same text again is not reported. `shown` may
// be null when the caller only wants the change marked as seen.
bool TakeStatusMsg(Win1252String* shown) {
  if (MyMsg == LastShownMsg) return false;
  LastShownMsg = MyMsg.view();
  if (shown != nullptr) *shown = Win1252String(MyMsg);
  return true;
}

}  // namespace shell
