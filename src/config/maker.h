// The maker's addresses, kept in this one place: the main window's links,
// the about window's links and the footer of a default report setting take
// them from here. The project has no web or mail domain of its own, so they
// are placeholders under the reserved example.com domain (the same domain the
// desktop metadata uses); a build for a real maker changes them here only.
// Texts are Windows-1252, like every text the settings store.
#pragma once

#include <string>

namespace config {

// The web site's host name, shown as the web link's caption; the link opens
// it over https with "/index.html".
inline constexpr const char* kMakerWebHost = "www.example.com";
// The documentation address; the manual is "kvist.pdf" under it.
inline constexpr const char* kMakerManualAddress = "https://www.example.com/kvist";
// The mail address shown as the mail link's caption, and the second address
// a mail from the link also goes to.
inline constexpr const char* kMakerMailAddress = "info@example.com";
inline constexpr const char* kMakerSecondMailAddress = "support@example.com";

inline std::string MakerWebUrl() {
  return std::string("https://") + kMakerWebHost + "/index.html";
}
inline std::string MakerManualUrl() {
  return std::string(kMakerManualAddress) + "/kvist.pdf";
}
// A new mail to both addresses with the running program in the subject.
inline std::string MakerMailUrl(const std::string& programIdent) {
  return std::string("mailto:") + kMakerMailAddress + "," + kMakerSecondMailAddress +
         "?subject=program: " + programIdent;
}
// The footer of a default report setting: the web and mail addresses between
// "#" marks (at most 64 characters, the footer's field).
inline std::string MakerFooter() {
  return std::string("#") + kMakerWebHost + "  " + kMakerMailAddress + "#";
}

}  // namespace config
