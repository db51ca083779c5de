// Writes scrtool's manual page (roff) and its bash completion from the
// subcommand table, the same entries the help is made from, so the three
// cannot disagree; the completion holds rolconv's too. Run by the build:
//   scrtool_manual man VERSION OUT.1
//   scrtool_manual bash-completion OUT
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/scrtool/subcommand.h"

namespace {

using scrtool::Option;
using scrtool::Subcommand;
using scrtool::ValueKind;

// Text as roff shows it: backslashes and hyphens escaped, and a line that
// would start with a control character made plain.
std::string roff(const std::string& text) {
  // A single pass over the characters, so what an escape adds is not escaped again: "--json"
  // becomes "\-\-json".
  std::string out;
  // True at first because the callers put the text at the start of a line or after a macro;
  // elsewhere the mark it may add prints nothing.
  bool line_start = true;
  for (char c : text) {
    // The zero-width \& goes before the character, which is still added below: ".scr" at a line's
    // start becomes "\&.scr" and is not read as a request.
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    line_start = c == '\n';
  }
  return out;
}

// Paragraphs of the help (lines broken by hand, blank lines between) as
// roff paragraphs.
std::string paragraphs(const std::string& text) {
  // A paragraph's own line breaks are kept, for roff to fill; blank lines become .PP requests.
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\n\n", start);
    if (end == std::string::npos) end = text.size();
    std::string paragraph = text.substr(start, end - start);
    while (!paragraph.empty() && paragraph.back() == '\n') paragraph.pop_back();
    // Four newlines in a row make an empty paragraph between two breaks, which is passed over
    // instead of giving a .PP with no text.
    if (!paragraph.empty()) out += ".PP\n" + roff(paragraph) + "\n";
    // May point past the end after the last paragraph; the loop's condition then stops before
    // substr is called.
    start = end + 2;
  }
  return out;
}

// "Inspect ... player." as a manual page's name line has it: "inspect ... player".
std::string name_line(std::string text) {
  // Only one final full stop goes, and only an ASCII capital is lowered; empty text comes back
  // empty.
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
  return text;
}

// The opposite of name_line's change of case, for summaries, which the table writes in lower case.
// The text must not be null.
std::string capitalised(const char* text) {
  std::string s = text;
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = char(s[0] - 'a' + 'A');
  return s;
}

// For info this gives ".B scrtool info", "[\fIOPTION\fR]...", ".I FILE" and ".br". Without the
// closing .br, roff would fill the next subcommand's synopsis onto the same line.
std::string synopsis(const Subcommand& c) {
  std::string line = std::string(".B scrtool ") + c.name + "\n";
  if (!c.options.empty()) line += "[\\fIOPTION\\fR]...\n";
  if (*c.operands) line += std::string(".I ") + c.operands + "\n";
  return line + ".br\n";
}

// The fixed text is already roff and goes out as it stands, while summaries, details and option
// texts pass through roff() first. The result tells only of errors the stream has met so far; the
// caller must still check fclose.
bool write_manual(const char* version, std::FILE* out) {
  std::fprintf(out,
               ".\\\" scrtool(1), made by the build from scrtool's subcommand table.\n"
               ".TH SCRTOOL 1 2026-12-25 \"fmsong %s\" \"User Commands\"\n.nh\n.ad l\n"
               ".SH NAME\nscrtool \\- %s\n.SH SYNOPSIS\n",
               version, roff(name_line(scrtool::TOOL_SUMMARY)).c_str());
  for (const Subcommand* c : scrtool::all_subcommands) std::fputs(synopsis(*c).c_str(), out);
  std::fputs(
      ".B scrtool\n\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n.br\n"
      ".B scrtool\n.I SUBCOMMAND\n\\fB\\-\\-help\\fR\n"
      ".SH DESCRIPTION\n"
      ".B scrtool\nworks on the song files that\n.BR rolconv (1)\nwrites and\n.BR scrplay (1)\n"
      "plays (see\n.BR scr (5)),\nand on YM3812 VGM files, with the player's own code.\n"
      "Options may come before or after the operands, as \\fB\\-\\-opt\\fR \\fIvalue\\fR or "
      "\\fB\\-\\-opt\\fR=\\fIvalue\\fR;\n\\fB\\-\\-\\fR ends the options. Messages go to standard "
      "error as\n\\(lqscrtool SUBCOMMAND: ...\\(rq; help goes to standard output.\n"
      ".SH SUBCOMMANDS\n",
      out);
  for (const Subcommand* c : scrtool::all_subcommands) {
    // The full stop is added here, so a summary in the table carries none.
    std::fprintf(out, ".SS %s\n%s.\n", c->name, roff(capitalised(c->summary)).c_str());
    std::fputs(paragraphs(c->details).c_str(), out);
    for (const Option& o : c->options) {
      std::string text = scrtool::option_text(o);
      while (!text.empty() && text[0] == ' ') text.erase(0, 1);
      // .TP takes the line after it as the tag and the text that follows as the indented body, so
      // the option must come before its help.
      std::fprintf(out, ".TP\n.B %s\n%s\n", roff(text).c_str(),
                   roff(scrtool::option_help(o)).c_str());
    }
  }
  std::fprintf(out,
               ".SH EXIT STATUS\n%s"
               ".SH SEE ALSO\n.BR rolconv (1),\n.BR scrplay (1),\n.BR scr (5)\n",
               paragraphs(scrtool::EXIT_STATUS_HELP).c_str());
  // The error flag stays set once a write fails, so one test here stands for the unchecked writes
  // above.
  return std::ferror(out) == 0;
}

// The words a shell may offer for an option's value; empty when it takes
// a number or text.
std::string value_words(const Option& o) {
  // An option that is not a choice may still carry words to suggest. They are joined with spaces,
  // as compgen -W splits them, so a word cannot hold a space itself.
  if (o.kind != ValueKind::choice && o.words.empty()) return "";
  std::string words;
  for (const char* w : o.words) words += std::string(words.empty() ? "" : " ") + w;
  return words;
}

// What every completion here shares: the words compgen gives kept whole
// (a name with spaces is one word), the files offered by their extension
// with the folders, and the count of operands before the cursor.
const char* const COMPLETION_HELPERS =
    R"(# Offers the folders, and the files whose names end in one of the
# extensions given (in any letter case; none: every file), for the word $1
# as typed (its backslashes and an opening quote taken off).
_fmsong_files() {
  local IFS=$'\n' word=${1//\\/} ext pattern i c name
  word=${word#[\"\']}
  shift
  for name in $(compgen -d -- "$word"); do COMPREPLY+=("$name"); done
  [ $# -eq 0 ] && set -- ""
  for ext; do
    pattern='*'
    if [ -n "$ext" ]; then
      pattern='*.'
      for ((i = 0; i < ${#ext}; i++)); do c=${ext:i:1}; pattern+="[$c${c^^}]"; done
    fi
    for name in $(compgen -f -X "!$pattern" -- "$word"); do
      [ -d "$name" ] || COMPREPLY+=("$name")
    done
  done
}

# The number of operands before the word under the cursor, counted from
# word $1; $2 lists the options that take a value, as "|--a|-b|".
_fmsong_operands() {
  local i n=0 word ended=
  for ((i = $1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ -z $ended && $word == -?* ]]; then
      [[ $word == -- ]] && ended=1
      [[ $word != *=* && $2 == *"|$word|"* && ${COMP_WORDS[i+1]} != = ]] && ((i++))
    elif [[ -z $ended && $word == = ]]; then
      ((i++))
    else
      ((n++))
    fi
  done
  echo "$n"
}
)";

// rolconv's operands: the score, the song it writes, the bank.
const char* const ROLCONV_COMPLETION = R"(
_rolconv() {
  local files=(rol scr bnk)
  COMPREPLY=()
  [ "$COMP_CWORD" -le ${#files[@]} ] && _fmsong_files "${COMP_WORDS[COMP_CWORD]}" "${files[COMP_CWORD-1]}"
}
complete -o filenames -F _rolconv rolconv
)";

// Writes one shell function with a case branch for each subcommand. A branch sets options, taking
// and files, and may answer at once for an option's value; the code after the case then offers
// either options or operand files.
bool write_completion(std::FILE* out) {
  std::fputs(
      "# bash completion for scrtool and rolconv, made by the build from scrtool's\n"
      "# subcommand table; installed under both names.\n",
      out);
  std::fputs(COMPLETION_HELPERS, out);
  std::fputs(
      "\n_scrtool() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  local option= prefix= options= taking= files=() n\n"
      "  COMPREPLY=()\n"
      "  if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
      "    COMPREPLY=($(compgen -W \"",
      out);
  // The blank after each name also parts the last one from the --help that follows.
  for (const Subcommand* c : scrtool::all_subcommands) std::fprintf(out, "%s ", c->name);
  // "--opt=ab" may reach the function as one word or as "--opt", "=" and "ab". Only the one-word
  // form sets prefix, because there the offered words must repeat "--opt=" to replace the whole
  // word.
  std::fputs(
      "--help --version\" -- \"$cur\"))\n"
      "    return\n"
      "  fi\n"
      "  # An option's value: after the option, or after its '=', which the\n"
      "  # shell may keep in the word or split off (COMP_WORDBREAKS).\n"
      "  if [[ $cur == --*=* ]]; then\n"
      "    option=${cur%%=*} prefix=${cur%%=*}= cur=${cur#*=}\n"
      "  elif [[ $cur == = ]]; then\n"
      "    option=$prev cur=\n"
      "  elif [[ $prev == = ]]; then\n"
      "    option=${COMP_WORDS[COMP_CWORD-2]}\n"
      "  elif [[ $prev == -?* ]]; then\n"
      "    option=$prev\n"
      "  fi\n"
      "  case ${COMP_WORDS[1]} in\n",
      out);
  for (const Subcommand* c : scrtool::all_subcommands) {
    // The opening bar lets the shell look for a name between two bars, so "--b" is not taken for
    // "--bank". For info's long names the strings become "--help -h --json --bank" and "|--bank|".
    std::string options = "--help -h", taking = "|";
    for (const Option& o : c->options) {
      options += std::string(" --") + o.name;
      if (o.short_name) options += std::string(" -") + o.short_name;
      if (o.value) {
        taking += std::string("--") + o.name + "|";
        if (o.short_name) taking += std::string("-") + o.short_name + "|";
      }
    }
    std::fprintf(out, "    %s)\n      options=\"%s\" taking=\"%s\"\n", c->name, options.c_str(),
                 taking.c_str());
    // A size of 1 is the opening bar alone: no option takes a value, and no inner case is written.
    if (taking.size() > 1) {
      std::fprintf(out, "      case $option in\n");
      for (const Option& o : c->options) {
        if (!o.value) continue;
        std::string names = std::string("--") + o.name;
        if (o.short_name) names += std::string("|-") + o.short_name;
        const std::string words = value_words(o);
        // With no words to offer, as for info's --bank, the branch returns with an empty reply;
        // going on would offer operand files in the place of the value.
        if (words.empty()) {
          std::fprintf(out, "        %s) return ;;\n", names.c_str());
        } else {
          std::fprintf(out,
                       "        %s) COMPREPLY=($(compgen -P \"$prefix\" -W \"%s\" -- \"$cur\")); "
                       "return ;;\n",
                       names.c_str(), words.c_str());
        }
      }
      std::fprintf(out, "      esac\n");
    }
    // Each operand's extensions are quoted as one array element, so info gives files=("scr vgm vgz
    // rol bnk"). Without this line files stays empty and no file is offered.
    if (!c->operand_files.empty()) {
      std::string files;
      for (const char* f : c->operand_files)
        files += std::string(files.empty() ? "" : " ") + "\"" + f + "\"";
      std::fprintf(out, "      files=(%s)\n", files.c_str());
    }
    std::fputs("      ;;\n", out);
  }
  // Counting starts at word 2, after the tool and subcommand names. The count indexes files, so a
  // second operand for info gives n=1 against one element and nothing is offered. ${files[n]} is
  // left unquoted so that it splits into separate extensions.
  std::fputs(
      "    *) return ;;\n"
      "  esac\n"
      "  # an option, unless '--' ended them\n"
      "  if [[ $cur == -* && -z $prefix &&\n"
      "        \" ${COMP_WORDS[*]:2:COMP_CWORD-2} \" != *\" -- \"* ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
      "    return\n"
      "  fi\n"
      "  n=$(_fmsong_operands 2 \"$taking\")\n"
      "  # the operand's extensions, split into words\n"
      "  [ \"$n\" -lt ${#files[@]} ] && _fmsong_files \"$cur\" ${files[n]}\n"
      "}\n"
      "complete -o filenames -F _scrtool scrtool\n",
      out);
  std::fputs(ROLCONV_COMPLETION, out);
  return std::ferror(out) == 0;
}

}  // namespace

// Status 2 means wrong arguments and 1 a file that could not be opened or written, so a build
// stops on either.
int main(int argc, char** argv) {
  const bool man = argc == 4 && std::strcmp(argv[1], "man") == 0;
  const bool completion = argc == 3 && std::strcmp(argv[1], "bash-completion") == 0;
  if (!man && !completion) {
    std::fputs("usage: scrtool_manual man VERSION OUT | bash-completion OUT\n", stderr);
    return 2;
  }
  // OUT comes last in both forms.
  const char* path = argv[argc - 1];
  std::FILE* out = std::fopen(path, "w");
  if (!out) {
    std::perror(path);
    return 1;
  }
  const bool written = man ? write_manual(argv[2], out) : write_completion(out);
  // fclose comes first so that the stream is closed even after a failed write, and because it
  // flushes the buffer and may itself be the first to fail. A partly written file is left in
  // place.
  if (std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "scrtool_manual: cannot write %s\n", path);
    return 1;
  }
  return 0;
}
