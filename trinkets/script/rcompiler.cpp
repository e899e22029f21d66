// The script compiler: words, statements, blocks and their patching.
#include "rcompiler.h"

#include <cstdio>
#include <cstring>

#include "host/system/eventlog.h"
#include "ropcodes.h"
#include "rexpr.h"
#include "rvar.h"

namespace {

// Compile failures beyond the expression error codes.
enum : int32_t {
    // Numbered clear of the kRExpr codes of rvar.h, since both kinds are kept in error_ and looked
    // up by reason().
    kErrorInstructions = 9,
    kErrorWords = 10,
    kErrorBlocks = 11,
    kErrorIncludeDepth = 12,
    kErrorStrayJump = 13,
    kErrorElse = 14,
    kErrorIncludeCompiled = 15,
    kErrorIncludeMissing = 16,
};

// The token is either an opcode, which keyword() emits as it stands, or a kToken value, which it
// expands into several instructions or a placeholder jump. The word must match whole and in the
// same case.
struct Keyword {
    const char* word;
    int32_t token;
};

const Keyword kKeywords[] = {
    {"if", kTokenIf},          {"else", kOpElse},          {"call", kOpCall},
    {"for", kTokenFor},        {"procedure", kTokenProcedure}, {"break", kTokenBreak},
    {"continue", kTokenContinue}, {"yield", kOpYield},     {"play", kOpPlay},
    {"set", kOpSet},           {"get", kOpGet},            {"suspend", kOpSuspend},
    {"resume", kOpResume},     {"drop", kOpDrop},          {"schedule", kOpSchedule},
    {"idle", kOpIdle},         {"wait", kOpWait},          {"pause", kOpPause},
    {"relay", kOpRelay},       {"say", kOpSay},            {"exit", kOpExit},
    {"debug", kOpDebug},       {"quit", kOpQuit},
};

// Placeholders of jump operands until their block closes.
constexpr int16_t kBreakTarget = -1;
// Real targets are instruction indexes from 0 up, so negative values cannot be mistaken for one.
constexpr int16_t kContinueTarget = -2;
constexpr int16_t kUnpatched = -3;

// A carriage return is a blank too, so code that must stay on its line tests for it separately.
// NUL is not a blank, which stops such scans at the end of the text.
bool isBlank(char c) { return (c > 0 && c < 33) || uint8_t(c) > 126; }

// kErrorIncludeMissing has no case of its own: it comes with fatal_, and compile() then logs
// nothing.
const char* reason(int32_t error)
{
    switch (error) {
    case kRExprUnbalanced: return "unbalanced parentheses or quotes";
    case kRExprTooLong: return "expression longer than 127 characters";
    case kRExprMissingOperand: return "missing operand";
    case kRExprUnquoted: return "quote not closed on its line";
    case kRExprTableFull: return "too many variables";
    case kErrorInstructions: return "too many instructions";
    case kErrorWords: return "too many operand words";
    case kErrorBlocks: return "blocks nested too deep";
    case kErrorIncludeDepth: return "includes nested too deep";
    case kErrorStrayJump: return "break or continue outside a loop";
    case kErrorElse: return "else that follows no if";
    case kErrorIncludeCompiled: return "include of a compiled file";
    }
    return "statement not compiled";
}

} // namespace

// kOpElse is not accepted: it holds a place while an else body compiles, and body() turns it into
// kOpEndMarker.
bool RIsOpcode(int32_t opcode)
{
    switch (opcode) {
    case kOpEnd: case kOpCall: case kOpProcedure: case kOpLoopStart: case kOpLoopStep:
    case kOpJumpIfFalse: case kOpJump: case kOpCondition: case kOpEndMarker: case kOpSay:
    case kOpReturn: case kOpAssign: case kOpDrop: case kOpRunTimeCall: case kOpWait:
    case kOpIdle: case kOpSchedule: case kOpExit: case kOpSuspend: case kOpResume:
    case kOpPause: case kOpDebug: case kOpSet: case kOpGet: case kOpYield: case kOpPlay:
    case kOpRelay: case kOpQuit:
        return true;
    }
    return false;
}

// Ends at the first NUL byte. A lone line feed becomes a carriage return, while one after a
// carriage return stays as a blank, so both line styles count one return a line. The closing
// return and NUL let the scanners look ahead without length checks: "a", line feed, "b" gives "a",
// return, "b", return, NUL.
std::string RScriptCompiler::sourceText(const uint8_t* bytes, size_t size)
{
    std::string text;
    text.reserve(size + 2);
    for (size_t i = 0; i < size && bytes[i]; ++i) {
        char c = char(bytes[i]);
        if (c == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            c = '\r';
        text.push_back(c);
    }
    text.push_back('\r');
    text.push_back('\0');
    return text;
}

// Fills the script with instructions and operand words by running statement() until the text ends
// or something fails. A failure answers false and leaves the script empty, with the message in
// alerts_.
bool RScriptCompiler::compile(const std::string& name, const uint8_t* bytes, size_t size, RCompiledScript& script)
{
    script.clear();
    alerts_.clear();
    sources_.clear();
    error_ = 0;
    fatal_ = false;
    blocks_ = brackets_ = loops_ = 0;
    lastIfEnd_ = -1;
    chain_.clear();
    out_ = &script;
    sources_.push_back(Source{name, sourceText(bytes, size), 0});
    script.code.reserve(256);
    // The indexes of the predefined variables kSystem, kReceiver and kResult come first, so the
    // first operand list starts at word 3.
    script.words = {0, 1, 2};

    Step step;
    do
        step = statement();
    while (step == kStatement || step == kBlockEnd);

    if (step == kFailed || error_) {
        if (!fatal_) {
            // "Line N: " and the text from 6 characters before the offending
            // word to 50 after its start.
            const std::string& text = current().text;
            size_t end = text.size() - 2;  // without the carriage return and NUL the loader added
            // wordStart_ can stand on the return or NUL that the loader added, so it is held to
            // the real text.
            size_t word = std::min(wordStart_, end);
            size_t line = 1;
            for (size_t i = 0; i < word; ++i)
                if (text[i] == '\r')
                    ++line;
            // With the word at position 40 the excerpt runs from 34 to 90, or to the end of the
            // text if that comes first.
            size_t from = word >= 6 ? word - 6 : 0;
            size_t to = std::min(end, word + 50);
            const std::string excerpt = text.substr(from, to - from);
            alerts_.push_back("Line " + std::to_string(line) + ": " + excerpt);
            // The alert names no reason: the event log does, with the
            // excerpt's line ends shown as blanks (none at its end).
            const size_t shown = excerpt.find_last_not_of(" \r\n\t");
            host::logEvent("script-error", current().name + " line " + std::to_string(line) + ": " +
                                               reason(error_) + ": " +
                                               excerpt.substr(0, shown == std::string::npos ? 0 : shown + 1));
        }
        // Jumps may still hold placeholders at this point, so none of the code is kept.
        script.clear();
        out_ = nullptr;
        return false;
    }
    script.code.push_back(RInstruction{kOpEnd, 0});
    script.code.shrink_to_fit();
    script.words.shrink_to_fit();
    out_ = nullptr;
    return true;
}

// The first error wins: later ones raised while the calls unwind do not replace it. The false
// result lets callers fail and return in one statement.
bool RScriptCompiler::fail(int32_t code)
{
    if (!error_)
        error_ = code;
    return false;
}

// The operand is the start of a word list, a jump target or a jump placeholder, stored in 16 bits.
bool RScriptCompiler::emit(int32_t opcode, int32_t operand)
{
    // One place stays for the terminator.
    if (int32_t(out_->code.size()) >= RCompiledScript::kMaxInstructions - 1)
        return fail(kErrorInstructions);
    out_->code.push_back(RInstruction{opcode, int16_t(operand)});
    return true;
}

bool RScriptCompiler::pushWord(int32_t word)
{
    if (int32_t(out_->words.size()) >= RCompiledScript::kMaxWords)
        return fail(kErrorWords);
    out_->words.push_back(int16_t(word));
    return true;
}

// Limits how deep statement() and body() can recurse. The caller lowers blocks_ again itself. An
// if whose body is in brackets takes two levels, one for the body and one for the bracket.
bool RScriptCompiler::enterBlock()
{
    if (blocks_ >= kMaxBlocks)
        return fail(kErrorBlocks);
    ++blocks_;
    return true;
}

// Stops at the carriage return, so a list or a name cannot run on to the next line through here.
void RScriptCompiler::skipInline()
{
    Source& s = current();
    while (isBlank(s.text[s.pos]) && s.text[s.pos] != '\r')
        ++s.pos;
}

// Gives the word as a position and length in the current text, quotes included, and leaves the
// cursor on the character that ended it. Blanks inside quotes belong to the word, and a quote is
// closed by its own kind alone, so "it's" in double quotes is one word. With assignmentLeft an
// unquoted '=' ends the word as well.
bool RScriptCompiler::readWord(bool assignmentLeft, size_t& start, size_t& length)
{
    Source& s = current();
    const std::string& text = s.text;
    start = s.pos;
    wordStart_ = start;
    char quote = 0;
    size_t i = start;
    for (;; ++i) {
        char c = text[i];
        uint8_t u = uint8_t(c);
        if (u < 32) {
            // A control character ends the word; inside quotes it is an error.
            if (quote) {
                char excerpt[64];
                std::snprintf(excerpt, sizeof excerpt, "Unquote %.24s...", text.c_str() + start);
                alerts_.push_back(excerpt);
                s.pos = i;
                return fail(kRExprUnquoted);
            }
            break;
        }
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (u == 32 || u > 126 || (assignmentLeft && c == '='))
            break;
    }
    s.pos = i;
    length = i - start;
    return true;
}

// Compiles the words up to the line end into variable indexes closed by -1, and gives the position
// of the first. With nothing but the three predefined words there, "say a b" puts a at 3, b at 4
// and -1 at 5, and first is 3. An empty list is just the -1.
bool RScriptCompiler::operands(int32_t& first)
{
    first = int32_t(out_->words.size());
    for (;;) {
        skipInline();
        Source& s = current();
        char c = s.text[s.pos];
        if (c == '\r' || c == 0)
            break;
        // This is tested where a word would start, so a ';' inside a word is part of that word.
        if (c == ';') {
            // A comment inside a list consumes the line end: the list
            // runs on to the next line.
            while (s.text[s.pos] != '\r' && s.text[s.pos] != 0)
                ++s.pos;
            if (s.text[s.pos] == '\r')
                ++s.pos;
            continue;
        }
        size_t start, length;
        if (!readWord(false, start, length))
            return false;
        int32_t error = 0;
        int32_t index = RExpression::operandIndex(s.text.data() + start, length, &error);
        if (error)
            return fail(error);
        if (!pushWord(index))
            return false;
    }
    return pushWord(-1);
}

// Compiles one statement, passing over blank lines, comments and includes on the way. Answers
// kStatement when one was compiled, kBlockEnd at the ']' of an open bracket, kEnd at the end of
// the script and kFailed on an error.
RScriptCompiler::Step RScriptCompiler::statement()
{
    for (;;) {
        if (error_)
            return kFailed;
        Source& s = current();
        // Line ends are skipped as well, which is why the body of an if or for may stand on a
        // later line.
        while (isBlank(s.text[s.pos]))
            ++s.pos;
        char c = s.text[s.pos];
        wordStart_ = s.pos;
        if (c == 0) {
            if (sources_.size() > 1) {
                // Back to the including file, after its include line.
                sources_.pop_back();
                // s refers to the source just removed, so the loop must go round and fetch the
                // current one.
                continue;
            }
            return kEnd;
        }
        if (s.text.compare(s.pos, 8, "include ") == 0) {
            Step step = include();
            if (step != kStatement)
                return step;
            // include() may have moved the sources in memory, so s has to be fetched again here
            // too.
            continue;
        }
        if (c == ';') {
            while (s.text[s.pos] != '\r' && s.text[s.pos] != 0)
                ++s.pos;
            continue;
        }
        if (c == '[') {
            ++s.pos;
            if (!enterBlock())
                return kFailed;
            ++brackets_;
            Step step;
            do
                step = statement();
            while (step == kStatement);
            --brackets_;
            --blocks_;
            // A closed block counts as one statement for whoever asked for it; the end of the
            // script or a failure inside it is passed up as it is.
            return step == kBlockEnd ? kStatement : step;
        }
        if (c == ']') {
            ++s.pos;
            // At the top level a ']' ends the script; the rest is ignored.
            return brackets_ > 0 ? kBlockEnd : kEnd;
        }
        size_t start, length;
        if (!readWord(true, start, length))
            return kFailed;
        // The '=' must touch the target: "a=1" is an assignment, while "a = 1" goes on as a
        // keyword or run-time call.
        if (length > 0 && s.text[s.pos] == '=')
            return assignment(start, length);
        char after = s.text[s.pos];
        // A keyword has to be followed by a blank, a line end or the end of the text.
        if (uint8_t(after) < 33) {
            for (const Keyword& k : kKeywords)
                if (std::strlen(k.word) == length && s.text.compare(start, length, k.word) == 0)
                    return keyword(k.token);
        }
        // A run-time call: every word of the line, the procedure name first.
        s.pos = start;
        int32_t first;
        if (!operands(first) || !emit(kOpRunTimeCall, first))
            return kFailed;
        return kStatement;
    }
}

// A plain assignment becomes the word list target, sources, -1 and one kOpAssign that points at
// the target. If the list starts at word 3, "a=b c" puts a at 3, b at 4, c at 5 and -1 at 6, and
// the operand is 3.
RScriptCompiler::Step RScriptCompiler::assignment(size_t targetStart, size_t targetLength)
{
    Source& s = current();
    RVarTable& table = RVarTable::instance();
    int32_t target = table.add(s.text.data() + targetStart, int32_t(targetLength));
    if (target < 0)
        return fail(kRExprTableFull), kFailed;
    ++s.pos;  // the '='
    char c = s.text[s.pos];
    if (c == '[') {
        // List initialisation at compile time: target.1, target.2, ...
        ++s.pos;
        for (;;) {
            skipInline();
            char w = s.text[s.pos];
            if (w == '\r' || w == 0)
                break;
            size_t start, length;
            if (!readWord(false, start, length))
                return kFailed;
            std::string word = s.text.substr(start, length);
            if (!word.empty() && (word[0] == '"' || word[0] == '\''))
                word = word.size() >= 2 ? word.substr(1, word.size() - 2) : std::string();
            int32_t element = table.newElement(target);
            if (element < 0)
                return fail(kRExprTableFull), kFailed;
            table.at(element)->setText(word);
        }
        return kStatement;
    }
    if (c == '&') {
        ++s.pos;
        // The mark is set while compiling, not when the assignment runs: the variable then counts
        // as holding an object it does not own.
        table.at(target)->mark();
    }
    int32_t first = int32_t(out_->words.size());
    if (!pushWord(target))
        return kFailed;
    // Not needed further: the sources follow the target directly, so first covers the whole list.
    int32_t rest;
    if (!operands(rest))
        return kFailed;
    if (!emit(kOpAssign, first))
        return kFailed;
    return kStatement;
}

// Moves the cursor to the next word but does not consume it, so that statement() reads the if
// itself. The test of the third character keeps a word such as "iffy" from matching.
bool RScriptCompiler::ifFollows()
{
    skipInline();
    const Source& s = current();
    return s.text.compare(s.pos, 2, "if") == 0 && uint8_t(s.text[s.pos + 2]) < 33;
}

RScriptCompiler::Step RScriptCompiler::keyword(int32_t token)
{
    // Index of the first instruction this keyword emits; body() finds the instructions to patch by
    // their distance from it.
    int32_t at = int32_t(out_->code.size());
    int32_t list;
    // "else if ..." on one line: the if statement is the else's body.
    if (token == kOpElse && ifFollows()) {
        list = int32_t(out_->words.size());
        if (!pushWord(-1))
            return kFailed;
    } else if (!operands(list)) {
        return kFailed;
    }
    switch (token) {
    case kTokenIf:
        // Layout of an if: the condition at at, the jump at at + 1, the body from at + 2.
        if (!emit(kOpCondition, list) || !emit(kOpJumpIfFalse, kUnpatched))
            return kFailed;
        return body(token, at);
    case kTokenFor:
        // Layout of a loop: start at at, step at at + 1, exit jump at at + 2, body from at + 3.
        // Start and step share one operand list.
        if (!emit(kOpLoopStart, list) || !emit(kOpLoopStep, list) || !emit(kOpJumpIfFalse, kUnpatched))
            return kFailed;
        return body(token, at);
    case kTokenProcedure: {
        if (!emit(kOpProcedure, list))
            return kFailed;
        // The procedure's variable reads "+N", N its header's index.
        int16_t name = out_->words[size_t(list)];
        // A procedure line without words has the closing -1 here, for which at() gives null, so no
        // label is set. Otherwise a header at instruction 12 makes the variable read "+12", and
        // the '+' is what marks a procedure label in RVarTable.
        if (RVar* v = RVarTable::instance().at(name)) {
            char label[16];
            std::snprintf(label, sizeof label, "+%d", int(at));
            v->setText(label);
        }
        return body(token, at);
    }
    case kOpElse: {
        // It must follow the body of an if directly.
        if (lastIfEnd_ < 0 || lastIfEnd_ != at - 1)
            return fail(kErrorElse), kFailed;
        // Both values are taken out before the body is compiled, because an if inside it sets them
        // for itself.
        lastIfEnd_ = -1;
        std::vector<int32_t> chain = std::move(chain_);
        chain_.clear();
        if (!emit(kOpElse, list))
            return kFailed;
        return body(token, at, std::move(chain));
    }
    case kTokenBreak:
    case kTokenContinue:
        if (loops_ == 0)
            return fail(kErrorStrayJump), kFailed;
        // The target is not known yet; the body() of the innermost for fills it in.
        if (!emit(kOpJump, token == kTokenBreak ? kBreakTarget : kContinueTarget))
            return kFailed;
        return kStatement;
    default:
        if (!emit(token, list))
            return kFailed;
        return kStatement;
    }
}

// Compiles the one statement or bracketed block that belongs to an if, else, for or procedure,
// then closes it and patches its jumps. at is the keyword's first instruction; chain holds the end
// jumps of the earlier branches when an else continues an if.
RScriptCompiler::Step RScriptCompiler::body(int32_t token, int32_t at, std::vector<int32_t> chain)
{
    if (!enterBlock())
        return kFailed;
    if (token == kTokenFor)
        ++loops_;
    // kEnd is no failure: when the script ends here the instructions below are still emitted and
    // patched, and the kEnd is passed on.
    Step step = statement();
    if (token == kTokenFor)
        --loops_;
    --blocks_;
    if (step == kFailed)
        return kFailed;
    std::vector<RInstruction>& code = out_->code;
    switch (token) {
    case kTokenProcedure:
        if (!emit(kOpReturn, 0))
            return kFailed;
        break;
    case kTokenFor: {
        // Back to the loop step, not the loop start, which runs once.
        if (!emit(kOpJump, at + 1))
            return kFailed;
        int32_t after = int32_t(code.size());
        // Inner loops have patched their own jumps by now, so the placeholders left belong to this
        // loop. With at = 10 and a body at 13 to 15, the jump back is at 16 and after is 17: break
        // goes to 17 and continue to 11.
        for (int32_t i = at + 1; i < after; ++i) {
            if (code[size_t(i)].opcode != kOpJump)
                continue;
            if (code[size_t(i)].operand == kContinueTarget)
                code[size_t(i)].operand = int16_t(at + 1);
            else if (code[size_t(i)].operand == kBreakTarget)
                code[size_t(i)].operand = int16_t(after);
        }
        code[size_t(at + 2)].operand = int16_t(after);
        break;
    }
    case kTokenIf:
        // The marker is the slot that a following else turns into a jump past its own body.
        if (!emit(kOpEndMarker, 0))
            return kFailed;
        // A false condition lands behind the marker. With at = 4 and a body at 6 and 7, the marker
        // is at 8, the jump goes to 9 and lastIfEnd_ is 8; an else is accepted if its first
        // instruction would be 9.
        code[size_t(at + 1)].operand = int16_t(code.size());
        lastIfEnd_ = int32_t(code.size()) - 1;
        chain_.clear();
        return step;
    case kOpElse: {
        // The end of the if before becomes a jump past this body. In an
        // if ... else if ... else chain every earlier branch jumps past the
        // whole chain, not into the body of a later else.
        const int32_t end = int32_t(code.size());
        // Going on with that if: the else sits at 9 and its body at 10 and 11, so end is 12.
        // Instruction 8 becomes a jump to 12, and 9 becomes a marker on which the false branch
        // lands.
        code[size_t(at)].opcode = kOpEndMarker;
        code[size_t(at)].operand = 0;
        code[size_t(at - 1)].opcode = kOpJump;
        chain.push_back(at - 1);
        // Earlier branches are aimed again each time the chain grows, so after the last else all
        // of them jump to the same end.
        for (int32_t jump : chain)
            code[size_t(jump)].operand = int16_t(end);
        if (lastIfEnd_ == end - 1) {
            // The body ended with an if: an else that follows goes on with
            // the chain.
            chain_ = std::move(chain);
            return step;
        }
        break;
    }
    }
    // After a for, a procedure or a finished else no else may follow, even if the body itself
    // ended with an if.
    lastIfEnd_ = -1;
    return step;
}

RScriptCompiler::Step RScriptCompiler::include()
{
    Source& s = current();
    // The length of "include " with its blank, which statement() has already matched.
    s.pos += 8;
    skipInline();
    size_t start = s.pos;
    wordStart_ = start;
    // The name ends at its first blank; the rest of the line is ignored.
    while (!isBlank(s.text[s.pos]) && s.text[s.pos] != 0)
        ++s.pos;
    std::string name = s.text.substr(start, s.pos - start);
    // The cursor is left at the line end before the new source goes on top, so that reading goes
    // on there once the included text is used up.
    while (s.text[s.pos] != '\r' && s.text[s.pos] != 0)
        ++s.pos;
    // The main script is one of the sources, so kMaxIncludeDepth includes can be open inside each
    // other. This also ends a file that includes itself.
    if (int32_t(sources_.size()) > kMaxIncludeDepth)
        return fail(kErrorIncludeDepth), kFailed;
    RScriptText included = reader_ ? reader_(name) : RScriptText{RScriptText::kMissing, name, {}, "can't find " + name};
    switch (included.kind) {
    case RScriptText::kSource:
        // Adding a source can move the others, so s must not be used after this.
        sources_.push_back(Source{included.name, sourceText(included.bytes.data(), included.bytes.size()), 0});
        return kStatement;
    case RScriptText::kCompiled:
        return fail(kErrorIncludeCompiled), kFailed;
    default:
        alerts_.push_back(included.alert);
        // The reader's own alert is the whole message: with fatal_ set, compile() adds no line
        // excerpt and no log entry.
        fatal_ = true;
        return fail(kErrorIncludeMissing), kFailed;
    }
}
