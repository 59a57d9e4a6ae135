# Fills the man page template (second file) with the parts of `vexhost --help` (first
# file), so options, commands and exit statuses are written once, in the program:
#   .\" @help-description@   the paragraphs after the usage line and after the commands
#   .\" @help-options@       one .TP entry per option
#   .\" @help-commands@      one .TP entry per command
#   .\" @help-exit-status@   one .TP entry per status line of the "Exit status:" block
# The help text's layout: "Name:" heads a block; entries start two spaces in and go on at
# a deeper indent; blocks and paragraphs end at a blank line.

function roff(text) {
    gsub(/\\/, "\\e", text)
    gsub(/-/, "\\-", text)
    return text
}

# Line text, kept from being read as a request.
function line(text) {
    sub(/^[ \t]+/, "", text)
    if (text ~ /^[.']/)
        text = "\\&" text
    return text
}

# A synopsis or option term: option names bold, upper-case placeholders italic.
function term(text,    words, count, i, word, out, head, rest) {
    count = split(text, words, " ")
    out = ""
    for (i = 1; i <= count; i++) {
        word = words[i]
        if (match(word, /^\[?-[-a-zA-Z]*/)) {
            head = substr(word, 1, RLENGTH)
            rest = substr(word, RLENGTH + 1)
            sub(/^\[/, "", head)
            word = (substr(word, 1, 1) == "[" ? "[" : "") "\\fB" roff(head) "\\fR" italics(rest)
        } else if (i == 1 && block == "Commands") {
            word = "\\fB" roff(word) "\\fR"
        } else {
            word = italics(word)
        }
        out = out (i > 1 ? " " : "") word
    }
    return out
}

function italics(text,    out) {
    out = ""
    while (match(text, /[A-Z]([A-Z,.]*[A-Z.])?/)) {
        out = out roff(substr(text, 1, RSTART - 1)) "\\fI" roff(substr(text, RSTART, RLENGTH)) "\\fR"
        text = substr(text, RSTART + RLENGTH)
    }
    return out roff(text)
}

function indent(text) {
    match(text, /^ */)
    return RLENGTH
}

# Where descriptions start in a block of options: the indent of its continuation lines.
function description_column(first,    i, column, best) {
    best = 0
    for (i = first; i <= lines && help[i] != ""; i++) {
        column = indent(help[i])
        if (column > 2 && (best == 0 || column < best))
            best = column
    }
    return best
}

# The help text is read first and kept.
FNR == NR {
    help[++lines] = $0
    next
}

FNR == 1 {
    # Blocks and paragraphs of the help text.
    for (i = 2; i <= lines; i++) {
        text = help[i]
        if (text ~ /^[A-Z][a-z]*:$/) {
            block = substr(text, 1, length(text) - 1)
            column = description_column(i + 1)
            for (i++; i <= lines && help[i] != ""; i++) {
                text = help[i]
                if (indent(text) == 2) {
                    entry_text = substr(text, 3)
                    entry_rest = ""
                    if (block == "Options" && column > 0 && length(text) > column &&
                        substr(text, column, 1) == " " && substr(text, column + 1, 1) != " ") {
                        entry_text = substr(text, 3, column - 2)
                        entry_rest = substr(text, column + 1)
                    } else if (match(entry_text, /  +/)) {
                        entry_rest = substr(entry_text, RSTART + RLENGTH)
                        entry_text = substr(entry_text, 1, RSTART - 1)
                    }
                    sub(/ +$/, "", entry_text)
                    out[block] = out[block] ".TP\n" term(entry_text) "\n"
                    if (entry_rest != "")
                        out[block] = out[block] line(roff(entry_rest)) "\n"
                } else {
                    out[block] = out[block] line(roff(text)) "\n"
                }
            }
            block = ""
        } else if (text ~ /^Exit status:$/) {
            # One status a line: "  N  meaning".
            for (i++; i <= lines && help[i] != ""; i++) {
                status = help[i]
                sub(/^ +/, "", status)
                if (match(status, /^[0-9]+ +/)) {
                    code = substr(status, 1, RLENGTH)
                    sub(/ +$/, "", code)
                    out["Exit"] = out["Exit"] ".TP\n.B " code "\n" \
                        line(roff(substr(status, RLENGTH + 1))) "\n"
                } else {
                    out["Exit"] = out["Exit"] line(roff(status)) "\n"
                }
            }
        } else if (text != "") {
            out["Description"] = out["Description"] ".PP\n"
            for (; i <= lines && help[i] != ""; i++)
                out["Description"] = out["Description"] line(roff(help[i])) "\n"
        }
    }
}

/^\.\\" @help-description@$/ { printf "%s", out["Description"]; next }
/^\.\\" @help-options@$/ { printf "%s", out["Options"]; next }
/^\.\\" @help-commands@$/ { printf "%s", out["Commands"]; next }
/^\.\\" @help-exit-status@$/ { printf "%s", out["Exit"]; next }
{ print }
