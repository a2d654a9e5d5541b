# Names each ThreadSanitizer report of the logs on one line: its kind and,
# for its first two stacks, the first frame in our own code, else the first
# frame outside the sanitizer. scripts/tsan.sh counts the lines.
#   awk -v root=/path/to/source/ -f tsan_summary.awk LOG...
function flush() {
    if (kind != "") print kind ": " (n > 0 ? where[1] : "?") " | " (n > 1 ? where[2] : "-")
    kind = ""
    n = 0
    open = 0
}
function close_stack() {
    if (open && other != "") where[++n] = other
    open = 0
}
function start_stack() {
    open = 1
    other = ""
}
# "func file:line (module+offset)" becomes "func file:line", and
# "<null> <null> (module+offset)" becomes "module+offset".
function short(frame) {
    sub(/^ *#[0-9]+ /, "", frame)
    if (frame ~ /^<null> <null> /) {
        sub(/^<null> <null> \(/, "", frame)
        sub(/\)$/, "", frame)
        return frame
    }
    sub(/ \([^()]*\)$/, "", frame)
    gsub(/\([^()]*\)/, "", frame)
    gsub(root, "", frame)
    return frame
}
/^WARNING: ThreadSanitizer: / {
    flush()
    kind = $0
    sub(/^WARNING: ThreadSanitizer: /, "", kind)
    sub(/ \(pid=[0-9]+\).*/, "", kind)
    start_stack()
    next
}
kind == "" { next }
/^SUMMARY: ThreadSanitizer/ { close_stack(); flush(); next }
/^  [A-Z]/ {
    close_stack()
    if ($0 !~ /created at|created by|^  Location is|^  Cycle in/) start_stack()
    next
}
open && /^ +#[0-9]+ / {
    if (index($0, root) > 0) {
        where[++n] = short($0)
        open = 0
    } else if (other == "" && $0 !~ /libsanitizer/) {
        other = short($0)
    }
    next
}
open && /^$/ { close_stack() }
END { close_stack(); flush() }
