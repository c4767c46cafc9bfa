/*
 * Reads and writes property trees as text through byte procedures, so memory and C files share one
 * parser and one writer. QsaReadToken is a state machine fed one byte at a time; ReadItems builds
 * items from its tokens and recurses through StoreBareValue at an opening brace. One pair of token
 * buffers serves all nesting levels, so a name or value must be stored before the next token is
 * read. For writing, WriteItem puts out one item and calls WriteItems for a sub-tree, with the
 * depth kept in the shared Writer.
 */
#include "framework/core/property_text.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/memory.h"
#include "framework/core/platform_services.h"
#include "framework/platform/c_files.h"
#include "framework/platform/file_system.h"
#include "framework/platform/text_utils.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// A token text that grows as needed; always zero-terminated.
class TokenText {
 public:
  // Works through the caller's pointer and capacity, so the block outlives this object and is used
  // again by the next token.
  TokenText(char** buffer, size_t* capacity) : buffer_(buffer), capacity_(capacity) {}

  bool Start() {
    length_ = 0;
    if (!Reserve(1)) return false;
    (*buffer_)[0] = '\0';
    return true;
  }

  bool Put(char c) {
    // Room for the new character and the zero behind it: 63 characters fill a 64-byte block, and
    // the 64th makes it grow to 128.
    if (!Reserve(length_ + 2)) return false;
    (*buffer_)[length_++] = c;
    (*buffer_)[length_] = '\0';
    return true;
  }

 private:
  bool Reserve(size_t needed) {
    if (*buffer_ && *capacity_ >= needed) return true;
    size_t grown = *capacity_ < 64 ? 64 : *capacity_;
    while (grown < needed) grown *= 2;
    auto* block = static_cast<char*>(QsaAllocMemory(grown));
    if (!block) return false;
    if (*buffer_) {
      QsaMoveMemory(*buffer_, block, length_ + 1);
      QsaFreeMemory(*buffer_);
    }
    *buffer_ = block;
    *capacity_ = grown;
    return true;
  }

  char** buffer_;
  size_t* capacity_;
  size_t length_ = 0;
};

// Folds a failed read, a short count and a zero byte into one answer, so a read error also looks
// like the end of the text to QsaReadToken.
bool ReadByte(QsaReadProc read, void* stream, char* byte) {
  int32_t got = 0;
  return read(stream, 1, &got, byte) == kQsaOk && got == 1 && *byte != '\0';
}

struct TokenBuffers {
  char* name = nullptr;
  size_t nameCapacity = 0;
  char* value = nullptr;
  size_t valueCapacity = 0;

  ~TokenBuffers() {
    QsaFreeMemory(name);
    QsaFreeMemory(value);
  }
};

// Sub-trees nest at most this deep in a text; settings never come near it.
constexpr int kMaxDepth = 64;

// A bare token of integer form: an optional sign, then digits only.
bool HasIntegerForm(const char* text) {
  // Skips one sign character. "-7" and "+12" pass; "-" alone, an empty text and "1.5" do not.
  const char* p = text + (*text == '+' || *text == '-');
  if (!*p) return false;
  for (; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// Stores a value read from the text; a sub-tree the name held goes with it,
// as the reading owns what it builds.
QsaStatus StoreValue(QsaPropertyTree* tree, const char* name, int32_t type, QsaPropertyValue value) {
  // Fetched before the set overwrites it, since QsaSetProperty does not free a sub-tree it
  // replaces; disposed of only after success, because on failure the tree still holds it.
  QsaPropertyTree* replaced = QsaGetSubTree(tree, name);
  QsaStatus status = QsaSetProperty(tree, name, type, value);
  if (status == kQsaOk) QsaDisposePropertyTree(replaced, true);
  return status;
}

// Reads the name of the next item; kQsaEndOfData when there is none (the
// input ended or a closing brace ended the tree).
QsaStatus ReadName(QsaReadProc read, void* stream, TokenBuffers& b) {
  bool quoted = false;
  QsaStatus status = QsaReadToken(read, stream, &b.name, &b.nameCapacity, false, &quoted);
  if (status == kQsaOk && std::strcmp(b.name, "}") == 0) return kQsaEndOfData;
  return status;
}

// Reads "=" and the value token of a normal-mode item.
QsaStatus ReadEqualsAndValue(QsaReadProc read, void* stream, TokenBuffers& b, bool* quoted) {
  QsaStatus status = QsaReadToken(read, stream, &b.value, &b.valueCapacity, false, quoted);
  if (status != kQsaOk) return status;
  // Bare tokens end only at blanks and line ends, so "a = 1" gives three tokens while "a=1" is one
  // name.
  if (std::strcmp(b.value, "=") != 0) return kQsaEqualsMissing;
  return QsaReadToken(read, stream, &b.value, &b.valueCapacity, false, quoted);
}

QsaStatus ReadItems(QsaPropertyTree* tree, QsaReadProc read, void* stream, TokenBuffers& b, int depth);

// Stores a bare value by its form: a sub-tree, a truth value, an integer
// (20203 when it does not fit 32 bits) or else a text.
QsaStatus StoreBareValue(QsaPropertyTree* tree, QsaReadProc read, void* stream, TokenBuffers& b, int depth) {
  const char* value = b.value;
  if (std::strcmp(value, "{") == 0) {
    // The top tree is depth 0, so 64 nested levels are read and the 65th is refused. This bounds
    // the recursion.
    if (depth >= kMaxDepth) return kQsaUnreadableText;
    // Copies the name before the recursion reuses the buffer. A sub-tree already there is added
    // to, not replaced.
    QsaPropertyTree* sub = QsaGetOrAddSubTree(tree, b.name);
    return sub ? ReadItems(sub, read, stream, b, depth + 1) : QsaStatus{kQsaOutOfMemory};
  }
  if (QsaEqualStringsIgnoreCase(value, "true") || QsaEqualStringsIgnoreCase(value, "false"))
    return StoreValue(tree, b.name, kQsaPropertyBool, QsaEqualStringsIgnoreCase(value, "true"));
  int32_t number = 0;
  if (QsaParseInteger(value, &number, false)) return StoreValue(tree, b.name, kQsaPropertyInteger, number);
  // Without this test 99999999999 would be stored as a text.
  if (HasIntegerForm(value)) return kQsaUnreadableText;
  return StoreValue(tree, b.name, kQsaPropertyString, reinterpret_cast<QsaPropertyValue>(value));
}

// The end of the input ends a reading with success.
QsaStatus EndIsSuccess(QsaStatus status) { return status == kQsaEndOfData ? QsaStatus{kQsaOk} : status; }

// Reads items up to the end of the input or the tree's closing brace;
// sub-trees sit depth levels below the top.
QsaStatus ReadItems(QsaPropertyTree* tree, QsaReadProc read, void* stream, TokenBuffers& b, int depth) {
  for (;;) {
    QsaStatus status = ReadName(read, stream, b);
    if (status != kQsaOk) return EndIsSuccess(status);
    bool quoted = false;
    // A raw tree takes the rest of the line after the name as its text, with no "=" and no typing
    // by form.
    if (tree->raw) {
      status = QsaReadToken(read, stream, &b.value, &b.valueCapacity, true, &quoted);
    } else {
      status = ReadEqualsAndValue(read, stream, b, &quoted);
    }
    if (status == kQsaOk) {
      status = quoted || tree->raw
                   ? StoreValue(tree, b.name, kQsaPropertyString, reinterpret_cast<QsaPropertyValue>(b.value))
                   : StoreBareValue(tree, read, stream, b, depth);
    }
    // The end of a sub-tree comes back from StoreBareValue as success, so the loop goes on with
    // this tree's next item.
    if (status != kQsaOk) return EndIsSuccess(status);
  }
}

struct MemorySource {
  const char* data;
  size_t length;
  size_t position;
};

QsaStatus ReadMemory(void* stream, int32_t count, int32_t* outCount, void* buffer) {
  auto* source = static_cast<MemorySource*>(stream);
  // position never passes length, so the subtraction cannot wrap.
  size_t left = source->length - source->position;
  size_t n = static_cast<size_t>(count) < left ? static_cast<size_t>(count) : left;
  std::memcpy(buffer, source->data + source->position, n);
  source->position += n;
  *outCount = static_cast<int32_t>(n);
  return n == static_cast<size_t>(count) ? QsaStatus{kQsaOk} : QsaStatus{kQsaEndOfData};
}

QsaStatus ReadCFile(void* stream, int32_t count, int32_t* outCount, void* buffer) {
  long got = 0;
  QsaStatus status = QsaReadFile(static_cast<FILE*>(stream), count, &got, buffer);
  *outCount = static_cast<int32_t>(got);
  return status;
}

QsaStatus WriteCFile(void* stream, int32_t count, int32_t* outCount, const void* data) {
  long put = 0;
  QsaStatus status = QsaWriteFile(static_cast<FILE*>(stream), count, &put, data);
  if (outCount) *outCount = static_cast<int32_t>(put);
  return status;
}

// Collects the bytes it is given in a std::string.
QsaStatus WriteMemory(void* stream, int32_t count, int32_t* outCount, const void* data) {
  static_cast<std::string*>(stream)->append(static_cast<const char*>(data), static_cast<size_t>(count));
  if (outCount) *outCount = count;
  return kQsaOk;
}

struct Writer {
  QsaWriteProc write;
  void* stream;
  int depth;

  QsaStatus Put(const char* data, size_t n) {
    int32_t put = 0;
    if (n == 0) return kQsaOk;
    return write(stream, static_cast<int32_t>(n), &put, data);
  }
  QsaStatus Put(const char* text) { return Put(text, std::strlen(text)); }
  QsaStatus Indent() {
    QsaStatus status = kQsaOk;
    for (int i = 0; i < depth && status == kQsaOk; ++i) status = Put("\t");
    return status;
  }
};

QsaStatus WriteItem(void* userData, const char* name, int32_t type, QsaPropertyValue value);

QsaStatus WriteItems(Writer& w, const QsaPropertyTree* tree) { return QsaForEachProperty(tree, WriteItem, &w); }

// A null text is written like an empty one. Quotes and backslashes get a backslash, so a"b becomes
// "a\"b"; line ends stay as they are, which the quoted state of QsaReadToken accepts.
QsaStatus WriteQuotedText(Writer& w, const char* text) {
  QsaStatus status = w.Put("\"");
  for (const char* p = text ? text : ""; *p && status == kQsaOk; ++p) {
    if (*p == '"' || *p == '\\') status = w.Put("\\");
    if (status == kQsaOk) status = w.Put(p, 1);
  }
  return status == kQsaOk ? w.Put("\"") : status;
}

// A name is written bare only when it reads back as the same bare token.
bool NameNeedsQuotes(const char* name) {
  if (!*name || *name == '#') return true;
  return std::strpbrk(name, " \t\r\n\"\\") != nullptr;
}

QsaStatus WriteItem(void* userData, const char* name, int32_t type, QsaPropertyValue value) {
  Writer& w = *static_cast<Writer*>(userData);
  // Left out without a trace, so hidden items do not survive a write and read.
  if (type == kQsaPropertyHidden) return kQsaOk;
  QsaStatus status = w.Indent();
  if (status == kQsaOk) status = NameNeedsQuotes(name) ? WriteQuotedText(w, name) : w.Put(name);
  if (status == kQsaOk) status = w.Put(" = ");
  if (status != kQsaOk) return status;

  char number[16];
  switch (type) {
    // Texts are always quoted, which keeps the text "true" or "12" from coming back as a truth
    // value or an integer.
    case kQsaPropertyString: status = WriteQuotedText(w, reinterpret_cast<const char*>(value)); break;
    case kQsaPropertyBool: status = w.Put(value ? "true" : "false"); break;
    case kQsaPropertyInteger: status = w.Put(QsaIntegerToString(static_cast<int32_t>(value), number, 10)); break;
    case kQsaPropertyTree:
      status = w.Put("{");
      if (status == kQsaOk) status = w.Put(QsaGetNewline());
      if (status == kQsaOk) {
        // Raised for the inner lines only; the closing brace is indented like the item's own line.
        // Lowered again even after a failure.
        ++w.depth;
        status = WriteItems(w, reinterpret_cast<const QsaPropertyTree*>(value));
        --w.depth;
      }
      if (status == kQsaOk) status = w.Indent();
      if (status == kQsaOk) status = w.Put("}");
      break;
    default: return kQsaBadArgument;
  }
  return status == kQsaOk ? w.Put(QsaGetNewline()) : status;
}

}  // namespace

// Returns kQsaOk once the token's end has been read: the closing quote, or the blank or line end
// behind a bare token, which is consumed with it. *quoted is set when a token begins, so it keeps
// the caller's value if none does.
QsaStatus QsaReadToken(QsaReadProc read, void* stream, char** buffer, size_t* capacity, bool raw,
                       bool* quoted) {
  enum class State { kBetween, kBare, kQuoted, kEscape, kComment };
  TokenText token(buffer, capacity);
  if (!token.Start()) return kQsaLongerThanBuffer;
  State state = State::kBetween;
  char c = 0;
  while (ReadByte(read, stream, &c)) {
    bool keep = false;
    switch (state) {
      case State::kBetween:
        if (IsBlank(c)) break;
        if (IsLineEnd(c)) {
          // In raw mode a line end before any text gives an empty value; in normal mode blank
          // lines are skipped.
          if (raw) return kQsaOk;
          break;
        }
        *quoted = false;
        if (c == '"' && !raw) {
          *quoted = true;
          state = State::kQuoted;
        } else if (c == '#') {
          // In normal mode a # starts a comment only where a token could begin; inside a bare
          // token, as in a#b, it is kept.
          state = raw ? State::kBare : State::kComment;
        } else {
          state = State::kBare;
          keep = true;
        }
        break;
      case State::kBare:
        // Raw text keeps its inner and trailing blanks.
        if (IsLineEnd(c) || (IsBlank(c) && !raw)) return kQsaOk;
        keep = true;
        break;
      case State::kQuoted:
        if (c == '"') return kQsaOk;
        if (c == '\\') {
          state = State::kEscape;
        } else {
          keep = true;
        }
        break;
      case State::kEscape:
        // Whatever follows a backslash is kept as it stands, so \n is the letter n, not a line
        // end.
        state = State::kQuoted;
        keep = true;
        break;
      case State::kComment:
        if (IsLineEnd(c)) state = State::kBetween;
        break;
    }
    if (keep && !token.Put(c)) return kQsaLongerThanBuffer;
  }
  return kQsaEndOfData;
}

QsaStatus QsaReadPropertyTree(QsaPropertyTree* tree, QsaReadProc read, void* stream) {
  if (!tree || !read) return kQsaBadArgument;
  TokenBuffers buffers;
  return ReadItems(tree, read, stream, buffers, 0);
}

QsaStatus QsaReadPropertyTreeFromMemory(QsaPropertyTree* tree, const void* data, size_t length) {
  MemorySource source{static_cast<const char*>(data), data ? length : 0, 0};
  return QsaReadPropertyTree(tree, ReadMemory, &source);
}

QsaStatus QsaReadPropertyTreeFromFile(QsaPropertyTree* tree, const char* path) {
  FILE* file = nullptr;
  QsaStatus status = QsaOpenFile(path, kQsaFileRead, &file);
  if (status != kQsaOk) return status;
  status = QsaReadPropertyTree(tree, ReadCFile, file);
  // Closed whether or not the reading succeeded; items read before a failure stay in the tree.
  QsaCloseFile(file);
  return status;
}

QsaStatus QsaWritePropertyTree(const QsaPropertyTree* tree, QsaWriteProc write, void* stream) {
  Writer w{write, stream, 0};
  return WriteItems(w, tree);
}

QsaStatus QsaWritePropertyTreeToMemory(const QsaPropertyTree* tree, char** text) {
  *text = nullptr;
  std::string written;
  QsaStatus status = QsaWritePropertyTree(tree, WriteMemory, &written);
  if (status != kQsaOk) return status;
  // One more byte for the terminator, which c_str() supplies. An empty or null tree gives a block
  // holding only that.
  auto* block = static_cast<char*>(QsaAllocMemory(written.size() + 1));
  if (!block) return kQsaOutOfMemory;
  std::memcpy(block, written.c_str(), written.size() + 1);
  *text = block;
  return kQsaOk;
}

QsaStatus QsaWritePropertyTreeToFile(const QsaPropertyTree* tree, const char* path) {
  return QsaSaveFileWhole(path, [tree](FILE* file) { return QsaWritePropertyTree(tree, WriteCFile, file); });
}
