# The table bench/instruction-table prints. Input: one line per callgrind dump,
# "build case calls Ir", each case dumped after N calls and then after 2N; build is noop
# (liblog's writers as no-ops) or liblog (the real one). Variables: n and nl, the N of
# each build.

# Per call: the second dump of a case minus its first, over the first one's calls.
{
    k = $1 ":" $2
    if (k in first) {
        per[k] = ($4 - first[k]) / calls[k]
        order[++count] = $2
    } else {
        first[k] = $4
        calls[k] = $3
    }
}

function has(build, k) { return (build ":" k) in per }

function cell(build, k) {
    return has(build, k) ? sprintf("%12.1f", per[build ":" k]) : sprintf("%12s", "-")
}

function ratio(build, k, base) {
    if (!has(build, k) || !has(build, base) || per[build ":" base] == 0) {
        return sprintf("%10s", "")
    }
    return sprintf("%9.1fx", per[build ":" k] / per[build ":" base])
}

function row(label, k, base) {
    printf "%-44s%s%s%s%s\n", label, cell("noop", k), ratio("noop", k, base),
           cell("liblog", k), ratio("liblog", k, base)
}

# The library's own cost: the case with the no-op writers minus its direct call.
function own(k, base) { return per["noop:" k] - per["noop:" base] }

# With the real liblog, what the library adds beyond the direct call and the log lines it
# must write, as a percentage of those lines.
function added(k, base, lines) {
    return (per["liblog:" k] - per["liblog:" base] - per["liblog:" lines]) * 100 \
           / per["liblog:" lines]
}

function goal(label, value, limit, unit) {
    printf "  %-52s %7.1f%s   goal <= %s%s   %s\n", label, value, unit, limit, unit,
           value <= limit ? "met" : "NOT MET"
    if (value > limit) missed++
}

END {
    req = "request.IndLppRequestAssistData"
    send = "direct.RILC_Send"
    cb = "direct.callback"

    printf "Instructions per call (callgrind; N = %d calls with the no-op log writers,\n", n
    printf "%d with the real liblog writing to /dev/null; \"x\": ratio to the direct call)\n\n", nl
    printf "%-44s%12s%10s%12s%10s\n", "case", "no-op logs", "", "real liblog", ""
    row("direct RILC_Send (through dlsym)", send, send)
    row("IndLppRequestAssistData", req, send)
    row("  its two log lines alone", "request.log-lines", send)
    for (t = 1; t <= 8; t *= 2) {
        row(sprintf("RequestAGPS, %d thread%s", t, t > 1 ? "s" : ""),
            "request.RequestAGPS.threads-" t, send)
    }
    print ""
    row("direct call of the indication callback", cb, cb)
    lo = 1e18
    hi = -1
    for (i = 1; i <= count; i++) {
        k = order[i]
        if (k !~ /^indication\.forwarded\./ || seen[k]++) continue
        id = k
        sub(/.*\./, "", id)
        row("indication " id ", forwarded", k, cb)
        o = own(k, cb)
        if (o < lo) { lo = o; lo_id = id }
        if (o > hi) { hi = o; hi_id = id }
    }
    row("indication 4101, decoded", "indication.4101", cb)
    row("indication 4050, outside the catalogue", "indication.unknown", cb)
    row("indication 4007, no callback registered", "indication.no-callback", cb)
    row("  a forwarded one's two log lines alone", "indication.log-lines", cb)

    print ""
    # The instruction goals are the floors measured on the g++ host build (docs/performance.md):
    # a change that costs an instruction more on any of these paths misses one.
    print "Goals (own cost: the case with the no-op log writers minus its direct call):"
    goal("request, own cost", own(req, send), 106, "")
    goal(sprintf("forwarded indications, own cost (highest, %s)", hi_id), hi, 67, "")
    goal(sprintf("  spread over the 29 ids (%s lowest)", lo_id), (hi - lo) * 100 / lo, 10, "%")
    goal("indication 4101, own cost", own("indication.4101", cb), 79, "")
    goal("indication outside the catalogue, own cost", own("indication.unknown", cb), 59, "")
    goal("real liblog, request: added to its log lines", added(req, send, "request.log-lines"),
         5, "%")
    goal("real liblog, indication: added to its log lines",
         added("indication.forwarded.4007", cb, "indication.log-lines"), 5, "%")

    print ""
    print "For reference, own cost less the no-op log calls alone (what making them costs):"
    printf "  %-52s %7.1f\n", "request", own(req, send) - per["noop:request.log-lines"]
    printf "  %-52s %7.1f\n", "forwarded indication 4007",
           own("indication.forwarded.4007", cb) - per["noop:indication.log-lines"]
    if (missed) printf "\n%d goal(s) not met\n", missed
    else print "\nevery goal met"
}
