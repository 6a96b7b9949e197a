// kshinfo: describes a shape file (.ksh) or a sequence file (.kam) and checks
// that it reads whole. It is the tool to run when the engine refuses a file,
// so every failure says where the file breaks and why.
#include "full_json.h"
#include "gltf/gltf_export.h"
#include "picture/png_writer.h"
#include "render/shape_render.h"
#include "report.h"
#include "sequence_file_reader.h"
#include "shape_file_reader.h"
#include "whole_file.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitBadFile = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: kshinfo FILE [--json [--full]] [--kind ksh|kam]\n"
    "       kshinfo FILE.ksh --render OUT.png [--size WxH] [--frame SEQ:KEY] [--nodes]\n"
    "       kshinfo FILE.ksh --gltf OUT.glb\n"
    "\n"
    "Describes a shape file (.ksh) or a sequence file (.kam) and checks that it\n"
    "reads whole. The kind follows the file's extension unless --kind is given.\n"
    "\n"
    "  --json             print the description as one JSON document\n"
    "  --full             with --json, every value too: vertices, normals, indices,\n"
    "                     skins, rest transforms and sequence keys\n"
    "  --gltf OUT.glb     also write the shape as binary glTF 2.0 (y up), to open in any\n"
    "                     glTF viewer\n"
    "  --kind KIND        read FILE as KIND, ksh or kam\n"
    "  --render OUT.png   also draw the shape into a PNG picture: one view per visible\n"
    "                     detail level, side by side, with the collision details as a\n"
    "                     wireframe over the first view\n"
    "  --size WxH         the size of one view (default 320x240)\n"
    "  --frame SEQ:KEY    pose the nodes at key KEY of sequence SEQ (a name or an\n"
    "                     index) instead of their rest transforms\n"
    "  --nodes            draw the nodes' axes (x red, y green, z blue) and names\n"
    "  --version          print the version of kshinfo\n"
    "  --help             print this text\n"
    "\n"
    "Exit status: 0 the file is whole and consistent (and the picture written), 1 it\n"
    "is not (the message names the section and byte where it breaks) or the picture\n"
    "or the glTF file cannot be written, 2 usage error.\n";

enum class Kind { Shape, Sequence };

// Filled by parse and constant afterwards. An unset optional means the option was not given, while
// an empty string means it was given without text, as in --gltf=, which parse refuses. size stays
// text here and is turned into numbers twice: by parse to check it, by renderPicture to use it.
struct Options {
    std::string file;
    bool json = false;
    bool full = false;
    std::optional<std::string> gltf;
    std::optional<Kind> kind;
    bool help = false;
    bool version = false;
    // --render and the options of the picture.
    std::optional<std::string> picture;
    std::optional<std::string> size;
    std::optional<std::string> frame;
    bool nodes = false;
};

// "--name VALUE" or "--name=VALUE": the value when `arg` is that option.
std::optional<std::string_view> optionValue(std::string_view arg, std::string_view name, int argc,
                                            char** argv, int& i, std::string& error) {
    // The separate form takes the next argument as the value, whatever it starts with, and moves i
    // on, so the caller's loop does not read that argument again. When there is none, the result
    // is an empty view and not nullopt: the option was recognised, and nullopt would send it on to
    // be reported as unknown.
    if (arg == name) {
        if (i + 1 >= argc) {
            error = std::string(name) + " needs a value";
            return std::string_view{};
        }
        return std::string_view(argv[++i]);
    }
    // The length test comes first so that arg[name.size()] exists. With the name --size, 6
    // characters, --size=64x48 has '=' at index 6 and yields 64x48, --sizes has an s there and is
    // no match, and --size= yields an empty value.
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        return arg.substr(name.size() + 1);
    }
    return std::nullopt;
}

// The options that take a text value, and where it goes.
struct TextOption {
    std::string_view name;
    std::optional<std::string> Options::*value;
};
// A new option with a text value needs a row here and a member in Options; takeTextOption then
// handles both spellings. Its line in kUsage is written by hand.
constexpr TextOption kTextOptions[] = {{"--render", &Options::picture},
                                       {"--gltf", &Options::gltf},
                                       {"--size", &Options::size},
                                       {"--frame", &Options::frame}};

// True when `arg` is one of kTextOptions, taken with its value (or with the
// error that it has none).
bool takeTextOption(std::string_view arg, int argc, char** argv, int& i, Options& options,
                    std::string& error) {
    for (const TextOption& option : kTextOptions) {
        if (const auto value = optionValue(arg, option.name, argc, argv, i, error)) {
            // error has to be empty on entry, since it is what separates a value from a missing
            // one. That holds because parse stops at the first error. An option given twice keeps
            // the last value.
            if (error.empty()) {
                options.*option.value = std::string(*value);
            }
            return true;
        }
    }
    return false;
}

bool parseSide(std::string_view text, int& side) {
    // The number has to fill the whole text: 320px stops at p, so ptr is not end. A number too big
    // for int sets ec. A minus sign is accepted here, and parseSize's range check is left to judge
    // the value.
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, side);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// "WxH" within the sides a view may have.
bool parseSize(std::string_view text, kshinfo::render::RenderOptions& options, std::string& error) {
    // The split is at the first x, so 320x240 gives 320 and 240, while 1x2x3 leaves 2x3 for the
    // height and fails. Only a lower-case x counts.
    const std::size_t x = text.find('x');
    int w = 0, h = 0;
    if (x == std::string_view::npos || !parseSide(text.substr(0, x), w) ||
        !parseSide(text.substr(x + 1), h)) {
        error = "--size needs WIDTHxHEIGHT in pixels, not '" + std::string(text) + "'";
        return false;
    }
    using kshinfo::render::kMaxPanelSide;
    using kshinfo::render::kMinPanelSide;
    if (w < kMinPanelSide || h < kMinPanelSide || w > kMaxPanelSide || h > kMaxPanelSide) {
        error = "--size " + std::string(text) + " is out of range: each side must be " +
                std::to_string(kMinPanelSide) + " to " + std::to_string(kMaxPanelSide) + " pixels";
        return false;
    }
    options.panelWidth = w;
    options.panelHeight = h;
    return true;
}

std::optional<Kind> kindNamed(std::string_view name) {
    if (name == "ksh") {
        return Kind::Shape;
    }
    if (name == "kam") {
        return Kind::Sequence;
    }
    return std::nullopt;
}

// A dot before the last slash belongs to a directory: in models.ksh/ship the dot is at 6 and the
// slash at 10, so there is no extension. Ship.KSH is lowered to ksh first, because kindNamed
// matches lower case only; --kind gets no such lowering.
std::optional<Kind> kindOfExtension(const std::string& file) {
    const auto dot = file.find_last_of('.');
    const auto slash = file.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::nullopt;
    }
    std::string extension = file.substr(dot + 1);
    for (char& c : extension) {
        // tolower is undefined for negative values other than EOF, which a plain char can hold for
        // bytes above 127, hence the cast to unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return kindNamed(extension);
}

#ifndef KESTREL_VERSION
// main joins this to the text before it by literal concatenation, so a definition from the build
// must be a quoted string too.
#define KESTREL_VERSION "unknown"
#endif

// What is wrong, and where to read more: the whole text would bury the line
// that matters.
int usageError(const std::string& problem) {
    std::cerr << "kshinfo: " << problem << "\ntry 'kshinfo --help'\n";
    return kExitUsage;
}

// Returns the options, or an error text for a usage error.
std::optional<Options> parse(int argc, char** argv, std::string& error) {
    Options options;
    bool haveFile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--full") {
            options.full = true;
        } else if (arg == "--kind" || arg.starts_with("--kind=")) {
            std::string_view value;
            if (arg == "--kind") {
                if (i + 1 >= argc) {
                    error = "--kind needs a value, ksh or kam";
                    return std::nullopt;
                }
                value = argv[++i];
            } else {
                value = arg.substr(7);
            }
            options.kind = kindNamed(value);
            if (!options.kind) {
                error = "unknown kind '" + std::string(value) + "', expected ksh or kam";
                return std::nullopt;
            }
        } else if (takeTextOption(arg, argc, argv, i, options, error)) {
            if (!error.empty()) {
                return std::nullopt;
            }
        } else if (arg == "--nodes") {
            options.nodes = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // This branch has to stay behind the known options, or it would refuse them. A lone -
            // is too short for it and goes on as a file name.
            error = "unknown option '" + std::string(arg) + "'";
            return std::nullopt;
        } else if (haveFile) {
            error = "only one FILE can be given";
            return std::nullopt;
        } else {
            options.file = std::string(arg);
            haveFile = true;
        }
    }
    if (!options.help && !options.version && !haveFile) {
        error = "no FILE given";
        return std::nullopt;
    }
    // These checks wait until all arguments are read, so the order of the options does not matter:
    // --size 64x48 may come before --render.
    if (!options.picture && (options.size || options.frame || options.nodes)) {
        error = "--size, --frame and --nodes go with --render";
        return std::nullopt;
    }
    if (options.full && !options.json) {
        error = "--full goes with --json";
        return std::nullopt;
    }
    if (options.gltf && options.gltf->empty()) {
        error = "--gltf needs the name of the file to write";
        return std::nullopt;
    }
    if (options.picture && options.picture->empty()) {
        error = "--render needs the name of the picture to write";
        return std::nullopt;
    }
    // The parsed size is thrown away; what counts is that a bad --size ends the run before the
    // file is read or a description printed.
    kshinfo::render::RenderOptions unused;
    if (options.size && !parseSize(*options.size, unused, error)) {
        return std::nullopt;
    }
    return options;
}

// Prints the outcome for either kind of file: one of summary and json is called with the record.
// result.file is tested before anything uses it, so a returned kExitOk also tells main that the
// record is there.
template <typename Info, typename Summary, typename Json>
int report(const kshinfo::ReadResult<Info>& result, const Options& options, Summary summary, Json json) {
    if (!result.file) {
        std::cerr << "kshinfo: " << options.file << ": " << result.error << "\n";
        return kExitBadFile;
    }
    if (options.json) {
        // Names are the file's bytes and need not be UTF-8.
        std::cout << json(*result.file).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    } else {
        std::cout << options.file << ": " << summary(*result.file);
    }
    return kExitOk;
}

// Draws the shape into the picture file of --render. The file is whole by now.
int renderPicture(const kshinfo::ShapeFileInfo& shape, const Options& options) {
    namespace render = kshinfo::render;
    render::RenderOptions picture;
    std::string error;
    if (options.size) {
        // The return value can be ignored: parse has already accepted this text, so error stays
        // empty.
        parseSize(*options.size, picture, error);
    }
    picture.nodes = options.nodes;
    if (options.frame) {
        // A frame that cannot be found counts as a usage error, status 2, since the file itself
        // was read; its description has been printed by then.
        picture.frame = render::findFrame(shape, *options.frame, error);
        if (!picture.frame) {
            std::cerr << "kshinfo: " << options.file << ": " << error << "\n";
            return kExitUsage;
        }
    }
    // The total width is checked before renderShape draws anything, in long long so that the
    // product does not overflow int: 5 views of 320 pixels make 1600.
    const int views = render::planViews(shape).panelCount();
    if (static_cast<long long>(views) * picture.panelWidth > render::kMaxPictureWidth) {
        std::cerr << "kshinfo: " << views << " views of " << picture.panelWidth
                  << " pixels are wider than a picture may be (" << render::kMaxPictureWidth
                  << "); give a smaller --size\n";
        return kExitUsage;
    }
    const picture::Image image = render::renderShape(shape, picture);
    if (!picture::writePng(image, *options.picture, error)) {
        std::cerr << "kshinfo: " << error << "\n";
        return kExitBadFile;
    }
    // With --json, standard output has to stay one JSON document, so this line is left out.
    if (!options.json) {
        std::cout << *options.picture << ": " << image.width << "x" << image.height << " pixels, " << views
                  << (views == 1 ? " view" : " views") << "\n";
    }
    return kExitOk;
}

} // namespace

// The order of the steps matters: the usage checks on the arguments come before the file is read,
// the description is printed before anything is written, and the glTF file is written before the
// picture, so a failure there leaves the picture undrawn. --help wins over --version.
int main(int argc, char** argv) {
    std::string error;
    const std::optional<Options> options = parse(argc, argv, error);
    if (!options) {
        return usageError(error);
    }
    if (options->help) {
        std::cout << kUsage;
        return kExitOk;
    }
    if (options->version) {
        std::cout << "kshinfo " KESTREL_VERSION "\n";
        return kExitOk;
    }
    const std::optional<Kind> kind = options->kind ? options->kind : kindOfExtension(options->file);
    if (!kind) {
        return usageError("cannot tell the kind of " + options->file +
                          " from its extension; give --kind ksh or --kind kam");
    }
    if ((options->picture || options->gltf) && *kind != Kind::Shape) {
        return usageError("--render and --gltf take shape files only; " + options->file +
                          " is read as a sequence file");
    }
    // The glTF file replaces what is at its path: never the file described.
    std::error_code same;
    // equivalent compares the files, not the spelling of the paths, so a link to FILE is caught
    // too. The error_code form returns false when the output does not exist yet, instead of
    // throwing, and the run goes on.
    if (options->gltf && std::filesystem::equivalent(*options->gltf, options->file, same)) {
        return usageError("--gltf " + *options->gltf + " names the file being read");
    }
    std::vector<std::uint8_t> bytes;
    if (!kshinfo::readWholeFile(options->file, bytes, error)) {
        std::cerr << "kshinfo: " << error << "\n";
        return kExitBadFile;
    }
    if (*kind == Kind::Shape) {
        const kshinfo::ReadResult<kshinfo::ShapeFileInfo> shape = kshinfo::readShapeFile(bytes);
        const int status = report(shape, *options, kshinfo::shapeSummary,
                                  options->full ? kshinfo::shapeJsonFull : kshinfo::shapeJson);
        if (status == kExitOk && options->gltf) {
            if (!kshinfo::gltf::writeGlb(*shape.file, *options->gltf, error)) {
                std::cerr << "kshinfo: " << error << "\n";
                return kExitBadFile;
            }
        }
        if (status != kExitOk || !options->picture) {
            return status;
        }
        return renderPicture(*shape.file, *options);
    }
    // Neither picture nor glTF can be asked for here, since both were refused above for this kind,
    // so the result is needed only for report.
    return report(kshinfo::readSequenceFile(bytes), *options, kshinfo::sequenceFileSummary,
                  options->full ? kshinfo::sequenceFileJsonFull : kshinfo::sequenceFileJson);
}
