// manifest build / show: the update manifest of a release folder, and what
// the updater would do with a manifest against an installed program folder.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/file.h"
#include "base/text.h"
#include "tools/admin/commands.h"
#include "tools/admin/update_signing.h"
#include "updater/manifest_signature.h"
#include "updater/pe_version.h"
#include "updater/sha256.h"
#include "updater/update_file.h"

#if defined(_WIN32)
#include <objbase.h>
#endif

namespace zeva::admin {
namespace {

// Every option takes a value. Each verb reads only the options it needs, and the others are
// accepted and left unused.
constexpr OptionSpec kManifestOptions[] = {
    {"--url-base", true},    {"--execute", true},    {"--register", true}, {"--program-dir", true},
    {"--windows-dir", true}, {"--system-dir", true}, {"--sign", true},     {"--out", true},
    {"--key", true},         {"--public-key", true}};

constexpr char kUsage[] =
    "usage: zeva-admin manifest build --url-base URL [--execute NAME[=PARAMS]]\n"
    "                                 [--register NAME] DIR > manifest.xml\n"
    "       zeva-admin manifest build ... --out MANIFEST --sign PRIVATE_KEY_FILE DIR\n"
    "       zeva-admin manifest keygen PRIVATE_KEY_FILE\n"
    "       zeva-admin manifest sign --key PRIVATE_KEY_FILE MANIFEST\n"
    "       zeva-admin manifest show MANIFEST --program-dir DIR [--public-key HEX]\n"
    "                                 [--windows-dir DIR] [--system-dir DIR]\n"
    "\n"
    "The updater takes a manifest only with a valid signature in MANIFEST.sig\n"
    "(served at the manifest's URL + \".sig\") by the key built into it\n"
    "(ZEVA_UPDATE_PUBLIC_KEY). keygen writes a new private key (keep it off the\n"
    "update servers) and prints its public key in the form that setting takes.\n"
    "sign writes MANIFEST.sig; build --sign writes the manifest to --out and\n"
    "signs it.\n"
    "\n"
    "build writes one File entry per file under DIR: FileName, LocalPath (the\n"
    "sub-folder, with backslashes), FileVersion and ProductVersion from the\n"
    "file's version resource (left out when it has none; the updater then\n"
    "decides by FileDateLow/FileDateHigh, the file's last-write time), Length,\n"
    "URL (URL + \"/\" + the path under DIR) and Sha256. NAME is a path under DIR\n"
    "(either slash) or a file name: --execute marks it to be started after it is\n"
    "installed, with PARAMS as its parameters; --register to be registered\n"
    "with regsvr32.\n"
    "\n"
    "show first says whether MANIFEST.sig is a valid signature by the key\n"
    "(--public-key, 130 hex digits; default the key of this build):\n"
    "  signature<TAB>valid|invalid|missing\n"
    "and exits with 1 unless it is valid. Then one line per entry as the\n"
    "updater decides it against DIR:\n"
    "  file name<TAB>target path<TAB>update|current\n"
    "Nothing is changed on disk (the updater itself creates the folders of a\n"
    "missing target). --windows-dir and --system-dir stand for the machine's\n"
    "folders in WINDOWSDIR and SYSTEMDIR entries (default C:\\Windows and\n"
    "C:\\Windows\\system32).\n";

// Escapes the four characters listed below for element text. The apostrophe is left alone because
// only element content is written.
std::string EscapeXml(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Path segments go into the URL as UTF-8 with everything but the unreserved
// characters percent-encoded.
std::string EncodeSegment(std::string_view segment) {
  // Upper-case hex: a space becomes %20, and each byte of a multi-byte UTF-8 character gets its
  // own %XX triple.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : segment) {
    const auto b = static_cast<unsigned char>(c);
    // The b < 0x80 test keeps any byte of 0x80 or above out, whatever isalnum would say for it;
    // passing b as unsigned char keeps negative char values away from isalnum.
    if (std::isalnum(b) && b < 0x80) {
      out.push_back(c);
    } else if (c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  }
  return out;
}

// The parsed form of --execute or --register; given tells an absent option apart from an empty
// name.
struct Marked {
  std::string name;  // as given, slashes made backslashes
  std::string parameters;
  bool given = false;
};

// Only the first '=' splits, so "setup.exe=/a=b" gives the name setup.exe and the parameters /a=b.
// Slashes become backslashes so that the name compares with the relative_text that Build makes.
Marked ParseMark(const std::optional<std::string>& value, bool with_parameters) {
  Marked m;
  if (!value) return m;
  m.given = true;
  m.name = *value;
  if (with_parameters) {
    const size_t eq = m.name.find('=');
    if (eq != std::string::npos) {
      m.parameters = m.name.substr(eq + 1);
      m.name.resize(eq);
    }
  }
  std::replace(m.name.begin(), m.name.end(), '/', '\\');
  return m;
}

// Matches either the whole relative path or the bare file name, case-folded, so a bare name marks
// every file of that name in any sub-folder.
bool MarkNames(const Marked& m, const std::string& relative, const std::string& file_name) {
  return m.given && (EqualsFolded(Utf8ToUtf16(m.name), Utf8ToUtf16(relative)) ||
                     EqualsFolded(Utf8ToUtf16(m.name), Utf8ToUtf16(file_name)));
}

// Goes through u8string so that the text is UTF-8 whatever the platform's own path encoding.
std::string Utf8Of(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// Appends one indented child element of a File entry, with its value XML-escaped.
void Element(std::string& xml, const char* name, const std::string& value) {
  xml += "    <" + std::string(name) + ">" + EscapeXml(value) + "</" + name + ">\n";
}

// The private key of --sign or --key; nothing (after the message) when it
// cannot be read or is no P-256 key.
std::optional<std::string> ReadSigningKey(const std::string& file, CommandIo& io) {
  if (!SigningAvailable()) {
    UsageError(io, "this zeva-admin cannot sign: use the Linux build", "manifest");
    return std::nullopt;
  }
  const std::optional<std::string> pem = ReadFileBytes(Utf8ToUtf16(file));
  if (!pem) {
    UsageError(io, "cannot read the key file " + file, "manifest");
    return std::nullopt;
  }
  // The public key is taken only as a check that the PEM holds a key that can be used.
  if (!PublicKeyOf(*pem)) {
    UsageError(io, file + " holds no P-256 private key (make one with manifest keygen)",
               "manifest");
    return std::nullopt;
  }
  return pem;
}

// Signs the manifest bytes as they are read from disk and writes the result beside the file as
// MANIFEST.sig through WriteFileAtomic.
int WriteSignature(const std::string& pem, const std::string& manifest, CommandIo& io) {
  const std::optional<std::string> bytes = ReadFileBytes(Utf8ToUtf16(manifest));
  if (!bytes) {
    io.err << "zeva-admin: manifest: cannot read " << manifest << "\n";
    return kExitFailure;
  }
  const std::optional<std::string> signature = SignManifest(pem, *bytes);
  if (!signature || !WriteFileAtomic(Utf8ToUtf16(manifest + ".sig"), *signature)) {
    io.err << "zeva-admin: manifest: cannot write " << manifest << ".sig\n";
    return kExitFailure;
  }
  return kExitOk;
}

// Two lower-case hex digits for each byte, in key order.
std::string PublicKeyHex(const UpdatePublicKey& key) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const uint8_t b : key) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

int Keygen(const std::string& file, CommandIo& io) {
  if (!SigningAvailable()) {
    return UsageError(io, "this zeva-admin cannot make keys: use the Linux build", "manifest");
  }
  std::error_code ec;
  // Refuses to write over an existing file, so that a key already in use is not lost.
  if (std::filesystem::exists(ToFsPath(Utf8ToUtf16(file)), ec)) {
    return UsageError(io, file + " exists already; a key is never overwritten", "manifest");
  }
  const std::optional<UpdateKeyPair> pair = MakeUpdateKeyPair();
  if (!pair || !WriteFileAtomic(Utf8ToUtf16(file), pair->private_pem)) {
    io.err << "zeva-admin: manifest keygen: cannot write " << file << "\n";
    return kExitFailure;
  }
  // Limits the new key file to its owner. Any failure here only goes into ec, and the public key
  // is still printed.
  std::filesystem::permissions(
      ToFsPath(Utf8ToUtf16(file)),
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
  io.out << PublicKeyHex(pair->public_key) << "\n";
  return kExitOk;
}

int Sign(const ParsedArgs& parsed, const std::string& manifest, CommandIo& io) {
  const std::optional<std::string> key_file = parsed.Value("--key");
  if (!key_file) return UsageError(io, "missing --key PRIVATE_KEY_FILE", "manifest");
  const std::optional<std::string> pem = ReadSigningKey(*key_file, io);
  if (!pem) return kExitUsage;
  return WriteSignature(*pem, manifest, io);
}

// Walks DIR, writes one File entry per regular file, and then prints the manifest or writes it to
// --out, signing it when --sign is given.
int Build(const ParsedArgs& parsed, const std::string& dir, CommandIo& io) {
  const std::optional<std::string> url_base = parsed.Value("--url-base");
  // An empty --url-base is refused in the same way as a missing one.
  if (!url_base || url_base->empty()) return UsageError(io, "missing --url-base", "manifest");
  std::optional<std::string> sign_key;
  if (const std::optional<std::string> key_file = parsed.Value("--sign")) {
    // --sign is checked and its key read before any file is scanned, so a bad key fails before
    // anything is written.
    if (!parsed.Has("--out")) {
      return UsageError(io, "--sign needs --out MANIFEST (the signature goes beside it)",
                        "manifest");
    }
    sign_key = ReadSigningKey(*key_file, io);
    if (!sign_key) return kExitUsage;
  }
  std::string base = *url_base;
  while (!base.empty() && base.back() == '/') base.pop_back();
  const Marked execute = ParseMark(parsed.Value("--execute"), true);
  const Marked register_mark = ParseMark(parsed.Value("--register"), false);

  const std::filesystem::path root = ToFsPath(Utf8ToUtf16(dir));
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    io.err << "zeva-admin: manifest build: " << dir << " is no folder\n";
    return kExitFailure;
  }
  std::vector<std::filesystem::path> files;
  // Stops at the first error from the iterator or from increment. is_regular_file also writes ec,
  // so a failed status check ends the walk too, and the check below reports it.
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  if (ec) {
    io.err << "zeva-admin: manifest build: " << dir << ": " << ec.message() << "\n";
    return kExitFailure;
  }
  // Sorting fixes the order of the entries, so the same folder gives the same manifest.
  std::sort(files.begin(), files.end());

  // An option that was not given counts as found, so only a given name that matches no file fails
  // the build.
  bool execute_found = !execute.given, register_found = !register_mark.given;
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Manifest>\n";
  for (const auto& path : files) {
    const std::filesystem::path relative = path.lexically_relative(root);
    std::vector<std::string> parts;
    for (const auto& part : relative) parts.push_back(Utf8Of(part));
    const std::string file_name = parts.back();
    std::string local_path, url = base, relative_text;
    // For sub/a b.dll this gives the URL base + "/sub/a%20b.dll", relative_text "sub\a b.dll" and
    // local_path "sub". For a file at the top, local_path stays empty and LocalPath is left out.
    for (size_t i = 0; i < parts.size(); ++i) {
      url += "/" + EncodeSegment(parts[i]);
      relative_text += (i ? "\\" : "") + parts[i];
      if (i + 1 < parts.size()) local_path += (i ? "\\" : "") + parts[i];
    }
    const Text path_text = Utf8ToUtf16(Utf8Of(path));
    const std::optional<std::string> bytes = ReadFileBytes(path_text);
    const auto time = std::filesystem::last_write_time(path, ec);
    if (!bytes || ec) {
      io.err << "zeva-admin: manifest build: cannot read " << Utf8Of(path) << "\n";
      return kExitFailure;
    }
    // Split below into its low and high 32-bit halves for FileDateLow and FileDateHigh.
    const uint64_t stamp = WindowsFileTime(time);

    xml += "  <File>\n";
    Element(xml, "FileName", file_name);
    if (!local_path.empty()) Element(xml, "LocalPath", local_path);
    // Words 2 and 3 become FileVersion and words 4 and 5 become ProductVersion; a file with no
    // version resource gets neither element.
    if (const auto words = ReadFixedVersionInfo(*bytes)) {
      Element(xml, "FileVersion", Utf16ToUtf8(VersionText((*words)[2], (*words)[3])));
      Element(xml, "ProductVersion", Utf16ToUtf8(VersionText((*words)[4], (*words)[5])));
    }
    Element(xml, "Length", std::to_string(bytes->size()));
    Element(xml, "FileDateLow", std::to_string(uint32_t(stamp)));
    Element(xml, "FileDateHigh", std::to_string(uint32_t(stamp >> 32)));
    Element(xml, "InstallDir", "CURRENTDIR");
    if (MarkNames(execute, relative_text, file_name)) {
      execute_found = true;
      Element(xml, "Execute", "YES");
      if (!execute.parameters.empty()) Element(xml, "ExecutePar", execute.parameters);
    }
    if (MarkNames(register_mark, relative_text, file_name)) {
      register_found = true;
      Element(xml, "Register", "YES");
    }
    Element(xml, "URL", url);
    Element(xml, "Sha256", Sha256Hex(*bytes));
    xml += "  </File>\n";
  }
  xml += "</Manifest>\n";
  // Checked only after the walk, and nothing is printed or written when it fails. When both marks
  // are missing, the message names the execute name.
  if (!execute_found || !register_found) {
    io.err << "zeva-admin: manifest build: no file named "
           << (!execute_found ? execute.name : register_mark.name) << " under " << dir << "\n";
    return kExitFailure;
  }
  const std::optional<std::string> out = parsed.Value("--out");
  if (!out) {
    io.out << xml;
    return kExitOk;
  }
  if (!WriteFileAtomic(Utf8ToUtf16(*out), xml)) {
    io.err << "zeva-admin: manifest build: cannot write " << *out << "\n";
    return kExitFailure;
  }
  // WriteSignature reads back the file that was just written, so the signature covers exactly
  // those bytes.
  return sign_key ? WriteSignature(*sign_key, *out, io) : kExitOk;
}

// Reports the signature status and then, for each manifest entry, whether the updater would
// replace the target under the given folders.
int Show(const ParsedArgs& parsed, const std::string& manifest, CommandIo& io) {
  const std::optional<std::string> program = parsed.Value("--program-dir");
  if (!program) return UsageError(io, "missing --program-dir", "manifest");
  UpdatePublicKey key = BuiltInUpdateKey();
  if (const std::optional<std::string> hex = parsed.Value("--public-key")) {
    const std::optional<UpdatePublicKey> given = ParseUpdatePublicKey(*hex);
    if (!given) return UsageError(io, "--public-key takes 130 hex digits (04 X Y)", "manifest");
    key = *given;
  }
  InstallDirectories dirs{Utf8ToUtf16(*program),
                          Utf8ToUtf16(parsed.Value("--windows-dir").value_or("C:\\Windows")),
                          Utf8ToUtf16(parsed.Value("--system-dir").value_or(
                              "C:\\Windows\\system32"))};
  // Trailing slashes are trimmed, but a lone separator is kept because size must stay above 1, so
  // "/" stays "/".
  for (Text* d : {&dirs.program, &dirs.windows, &dirs.system}) {
    while (d->size() > 1 && (d->back() == u'/' || d->back() == u'\\')) d->pop_back();
  }
#if defined(_WIN32)
  // COM is set up around the manifest loading and torn down only if this call succeeded.
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
#endif
  CUpdateFileList list(dirs);
  const bool loaded = list.LoadManifest(Utf8ToUtf16(manifest), CreateXmlDomDocument);
  int status = kExitOk;
  const std::optional<std::string> bytes = ReadFileBytes(Utf8ToUtf16(manifest));
  const std::optional<std::string> signature = ReadFileBytes(Utf8ToUtf16(manifest + ".sig"));
  // The signature line is printed only for a manifest that loaded. Missing and invalid both set
  // the exit status to 1, but the entries are still listed.
  if (loaded) {
    const bool valid = bytes && signature && VerifyManifestSignature(*bytes, *signature, key);
    io.out << "signature\t" << (!signature ? "missing" : valid ? "valid" : "invalid") << "\n";
    if (!valid) status = kExitFailure;
  }
  if (!loaded) {
    io.err << "zeva-admin: " << manifest << ": not a readable XML document\n";
    status = kExitFailure;
  } else {
    // create_folders is false so that the check leaves the disk unchanged.
    PortableInstalledFiles files(/*create_folders=*/false);
    for (CUpdateFile entry : list.Entries()) {
      const bool update = entry.NeedsUpdate(files);
      io.out << Utf16ToUtf8(entry.file_name) << "\t" << Utf16ToUtf8(entry.target_path) << "\t"
             << (update ? "update" : "current") << "\n";
    }
  }
#if defined(_WIN32)
  if (com) CoUninitialize();
#endif
  return status;
}

}  // namespace

// Dispatches on the first operand to build, keygen, sign or show, each of which takes the second
// operand.
int RunManifest(Args args, CommandIo& io) {
  std::string error;
  const std::optional<ParsedArgs> parsed = ParseArgs(args, kManifestOptions, &error);
  if (parsed && parsed->help) {
    io.out << kUsage;
    return kExitOk;
  }
  if (!parsed) return UsageError(io, error, "manifest");
  // Every verb takes exactly one operand after it, so any other count is a usage error.
  if (parsed->operands.size() != 2) {
    return UsageError(io, "expected build DIR, keygen KEY_FILE, sign MANIFEST or show MANIFEST",
                      "manifest");
  }
  const std::string& verb = parsed->operands[0];
  if (verb == "build") return Build(*parsed, parsed->operands[1], io);
  if (verb == "keygen") return Keygen(parsed->operands[1], io);
  if (verb == "sign") return Sign(*parsed, parsed->operands[1], io);
  if (verb == "show") return Show(*parsed, parsed->operands[1], io);
  return UsageError(io, "unknown manifest command '" + verb + "'", "manifest");
}

}  // namespace zeva::admin
