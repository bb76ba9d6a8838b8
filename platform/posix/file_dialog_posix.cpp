// The Open and Save As dialogs on Linux: drawn over the terminal, folders read
// from the file system, the choice given back in the Windows form (drive C:
// for the root, backslashes between names).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console_text.h"
#include "platform/file_dialog.h"
#include "platform/posix/terminal_overlay.h"
#include "platform/terminal/file_dialog_model.h"

namespace kv {
namespace {

constexpr Attribute kBoxColours = 0x70;
constexpr Attribute kTitleColours = 0x1F;
constexpr Attribute kListColours = 0x07;
constexpr Attribute kHighlightColours = 0x1F;
constexpr Attribute kNoticeColours = 0x74;  // red on light grey
constexpr int kWidest = 78;
constexpr int kTallest = 24;
constexpr int kNarrowest = 40;
constexpr int kLowest = 14;
constexpr size_t kMostMessageLines = 3;

std::optional<std::vector<FolderEntry>> read_folder(const std::string& folder) {
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) return std::nullopt;
  std::vector<FolderEntry> entries;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    // A backslash cannot be told from the separator of the names handed back.
    if (name.find('\\') != std::string::npos) continue;
    struct stat status {};
    if (::stat((folder + name).c_str(), &status) != 0) continue;
    if (S_ISDIR(status.st_mode) || S_ISREG(status.st_mode))
      entries.push_back({name, S_ISDIR(status.st_mode)});
  }
  ::closedir(directory);
  return entries;
}

std::string working_folder() {
  char path[PATH_MAX];
  if (::getcwd(path, sizeof path) == nullptr) return "/";
  std::string folder = path;
  return folder.back() == '/' ? folder : folder + "/";
}

std::string windows_path(const std::string& linux_path) {
  std::string path = "C:";
  path += linux_path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Widths are in a terminal's columns: a name in UTF-8 takes a column a
// character (two for a wide one), never a column a byte.

// Shows at most `width` columns, keeping the end of a text that is too long.
std::string tail(const std::string& text, size_t width) {
  if (terminal_columns(text.data(), text.size()) <= width) return text;
  return width < 3 ? fit_columns(text, width, true) : "..." + fit_columns(text, width - 3, true);
}

std::string fit(std::string text, size_t width) {
  text = fit_columns(text, width);
  text.append(width - terminal_columns(text.data(), text.size()), ' ');
  return text;
}

std::vector<std::string> message_lines(const char* message, size_t width) {
  std::vector<std::string> lines;
  if (*message == 0) return lines;
  std::string line;
  for (const char* p = message;; ++p) {
    if (*p == '\n' || *p == 0) {
      lines.push_back(fit_columns(line, width));
      line.clear();
      if (*p == 0 || lines.size() == kMostMessageLines) break;
    } else if (*p != '\r') {
      line += *p == '\t' ? ' ' : *p;
    }
  }
  return lines;
}

class DialogView {
 public:
  DialogView(TerminalOverlay& overlay, const FileDialogRequest& request)
      : overlay_(overlay), request_(request) {
    width_ = std::min(overlay.columns() - 2, kWidest);
    height_ = std::min(overlay.rows() - 2, kTallest);
    message_ = message_lines(request.message, static_cast<size_t>(std::max(width_ - 4, 0)));
    list_rows_ = height_ - 8 - static_cast<int>(message_.size());
  }

  bool fits() const { return width_ >= kNarrowest && height_ >= kLowest && list_rows_ >= 3; }

  void draw(const FileDialogModel& model) {
    const int left = (overlay_.columns() - width_) / 2;
    const int top = (overlay_.rows() - height_) / 2;
    const size_t inner = static_cast<size_t>(width_ - 4);
    int row = top;
    auto line = [&](const std::string& text, Attribute colours) {
      overlay_.draw(left, row, "\xB3 ", kBoxColours);
      overlay_.draw(left + 2, row, fit(text, inner), colours);
      overlay_.draw(left + width_ - 2, row, " \xB3", kBoxColours);
      ++row;
    };

    // Built by appending: GCC 12 warns (-Wrestrict, falsely) about a text
    // literal added in front of a temporary string.
    // The title is drawn over the frame on its own, so that a title in UTF-8
    // reads as such beside the frame's code page 437 bytes.
    overlay_.draw(left, row, border('\xDA', '\xBF'), kTitleColours);
    overlay_.draw(left + 1, row, " " + fit_columns(request_.title, inner) + " ", kTitleColours);
    ++row;
    line("Look in: " + tail(windows_path(model.folder()), inner - 9), kBoxColours);

    const size_t count = model.entries().size();
    const size_t rows = static_cast<size_t>(list_rows_);
    if (model.highlighted() < first_shown_) first_shown_ = model.highlighted();
    if (model.highlighted() >= first_shown_ + rows) first_shown_ = model.highlighted() - rows + 1;
    for (size_t i = first_shown_; i < first_shown_ + rows; ++i) {
      std::string text;
      if (i < count) {
        const FolderEntry& entry = model.entries()[i];
        text = entry.is_folder ? "[" + entry.name + "]" : (model.is_marked(i) ? "*" : " ") + entry.name;
      }
      line(text, i == model.highlighted() && i < count ? kHighlightColours : kListColours);
    }
    for (const std::string& text : message_) line(text, kBoxColours);
    line("", kBoxColours);
    const std::string name_label = "File name: ";
    name_row_ = row;
    name_column_ = left + 2 + static_cast<int>(name_label.size());
    const std::string shown_name = tail(model.typed_name(), inner - name_label.size() - 1);
    name_column_ += static_cast<int>(terminal_columns(shown_name.data(), shown_name.size()));
    line(name_label + shown_name, kBoxColours);
    std::string type = "Files of type: ";
    if (!model.filters().empty()) {
      const auto& filter = model.filters()[model.active_filter()];
      type += filter.description;
      if (model.filters().size() > 1) type += "   (Tab: next type)";
    }
    line(fit_columns(type, inner), kBoxColours);
    if (!model.notice().empty()) {
      line(model.notice(), kNoticeColours);
    } else {
      line(model.save() ? "Enter: save   Backspace: up a folder   Esc: cancel"
                        : "Enter: open   Space: mark   Backspace: up a folder   Esc: cancel",
           kBoxColours);
    }
    overlay_.draw(left, row, border('\xC0', '\xD9'), kBoxColours);
    overlay_.show(name_column_, name_row_);
  }

 private:
  // A row of the frame's line between two corners.
  std::string border(char left_corner, char right_corner) const {
    std::string row(static_cast<size_t>(width_), '\xC4');
    row.front() = left_corner;
    row.back() = right_corner;
    return row;
  }

  TerminalOverlay& overlay_;
  const FileDialogRequest& request_;
  int width_ = 0;
  int height_ = 0;
  int list_rows_ = 0;
  std::vector<std::string> message_;
  size_t first_shown_ = 0;
  int name_row_ = 0;
  int name_column_ = 0;
};

// The choice in the system's form: one full path, or the folder, a NUL, the
// names each ended by a NUL, and one more NUL.
bool write_choice(const FileDialogModel::Choice& choice, char* buffer, size_t buffer_size,
                  uint16_t& name_offset) {
  std::string folder = windows_path(choice.folder);
  std::string text;
  if (choice.names.size() == 1) {
    text = folder;
    name_offset = static_cast<uint16_t>(folder.size());
    text += choice.names[0];
    text += '\0';
  } else {
    if (folder.size() > 3) folder.pop_back();  // "C:\dir", but the root stays "C:\"
    text = folder + '\0';
    name_offset = static_cast<uint16_t>(text.size());
    for (const std::string& name : choice.names) text += name + '\0';
    text += '\0';
  }
  if (text.size() > buffer_size || text.size() > UINT16_MAX) return false;
  std::memcpy(buffer, text.data(), text.size());
  return true;
}

}  // namespace

bool show_file_dialog(const FileDialogRequest& request, char* buffer, size_t buffer_size,
                      uint16_t& name_offset) {
  TerminalOverlay overlay;
  if (!overlay.open()) return false;
  DialogView view(overlay, request);
  if (!view.fits()) return false;
  FileDialogModel model(request.save, request.filters, working_folder(), read_folder);
  for (;;) {
    view.draw(model);
    if (const auto choice = model.handle_key(overlay.read_key())) {
      if (choice->names.empty()) return false;
      return write_choice(*choice, buffer, buffer_size, name_offset);
    }
  }
}

}  // namespace kv
