// Surfaces, their textures' layers and the image list.
#include "headless/projection.h"
#include "headless/services/host_access.h"

#include <algorithm>
#include <cstring>

namespace headless {

namespace {

// Surfaces, textures and images by handle in the scene's lists (none when
// there is no scene): the element, the first handle and the handle after
// one; 0 or nullptr for none.
template <typename T> T* findIn(std::vector<T>* list, uint32_t id) {
    // An id of 0 means none and is turned away before the search, so it cannot match an element.
    if (list == nullptr || id == 0) {
        return nullptr;
    }
    auto it = std::find_if(list->begin(), list->end(), [id](const T& x) { return x.id == id; });
    return it == list->end() ? nullptr : &*it;
}

template <typename T> uint32_t firstIn(const std::vector<T>* list) {
    return list && !list->empty() ? list->front().id : 0;
}

// An unknown id and the last element both give 0, which ends a caller's loop. With ids 5 and 9,
// the one after 5 is 9 and the one after 9 is 0.
template <typename T> uint32_t nextIn(std::vector<T>* list, uint32_t id) {
    T* found = findIn(list, id);
    if (found == nullptr) {
        return 0;
    }
    // Vector elements are contiguous, so the next one is a pointer step away. The end is checked
    // before that element is read.
    return found + 1 == list->data() + list->size() ? 0 : (found + 1)->id;
}

} // namespace

// ---- "Surface Functions 2"

Surface* HostAccess::surface(LWSurfaceID id) {
    return findIn(scene() ? &scene()->surfaces : nullptr, id);
}

LWSurfaceID HostAccess::surfaceFirst() {
    return firstIn(scene() ? &scene()->surfaces : nullptr);
}

LWSurfaceID HostAccess::surfaceNext(LWSurfaceID id) {
    return nextIn(scene() ? &scene()->surfaces : nullptr, id);
}

// Lists the surfaces whose object file equals the given name exactly, closed by a 0. The array is
// the host's surfaceList_, which each call refills, so a caller must use or copy the result before
// asking again. A null name gives a list holding only the 0.
const LWSurfaceID* HostAccess::byObject(const char* file) {
    Host* h = host();
    if (h == nullptr) {
        return nullptr;
    }
    h->surfaceList_.clear();
    for (const Surface& s : h->scene_.surfaces) {
        if (file && s.objectFile == file) {
            h->surfaceList_.push_back(s.id);
        }
    }
    h->surfaceList_.push_back(0);
    return h->surfaceList_.data();
}

const char* HostAccess::surfaceName(LWSurfaceID id) {
    Surface* s = surface(id);
    return s ? s->name.c_str() : nullptr;
}

const char* HostAccess::surfaceObject(LWSurfaceID id) {
    Surface* s = surface(id);
    return s ? s->objectFile.c_str() : nullptr;
}

// An unknown surface, a null name and a channel without an entry give 0, the same result as a
// stored 0.
int HostAccess::getInt(LWSurfaceID id, const char* channelName) {
    Surface* s = surface(id);
    if (s == nullptr || channelName == nullptr) {
        return 0;
    }
    auto it = s->ints.find(channelName);
    return it == s->ints.end() ? 0 : it->second;
}

// Returns how many values are meaningful: 3 for the two colour channels, 1 for other channels
// found, 0 for none. The array needs room for three in each case, as unused places are filled with
// 0.0. On a result of 0 it is left untouched.
int HostAccess::getFlt(LWSurfaceID id, const char* channelName, double values[3]) {
    Surface* s = surface(id);
    if (s == nullptr || channelName == nullptr || values == nullptr) {
        return 0;
    }
    auto it = s->floats.find(channelName);
    if (it == s->floats.end()) {
        return 0;
    }
    const bool colour =
        std::strcmp(channelName, "BaseColor") == 0 || std::strcmp(channelName, "LineColor") == 0;
    values[0] = it->second[0];
    values[1] = colour ? it->second[1] : 0.0;
    values[2] = colour ? it->second[2] : 0.0;
    return colour ? 3 : 1;
}

LWTextureID HostAccess::getTex(LWSurfaceID id, const char* channelName) {
    Surface* s = surface(id);
    if (s == nullptr || channelName == nullptr) {
        return 0;
    }
    auto it = s->textures.find(channelName);
    return it == s->textures.end() ? 0 : it->second;
}

LWImageID HostAccess::getImg(LWSurfaceID id, const char* channelName) {
    Surface* s = surface(id);
    if (s == nullptr || channelName == nullptr) {
        return 0;
    }
    auto it = s->images.find(channelName);
    return it == s->images.end() ? 0 : it->second;
}

// ---- "Texture Functions 3"

Texture* HostAccess::texture(LWTextureID id) {
    return findIn(scene() ? &scene()->textures : nullptr, id);
}

// A layer id comes without its texture, so the layers of every texture are searched in turn.
TextureLayer* HostAccess::layer(LWTLayerID id) {
    Scene* s = scene();
    if (s == nullptr || id == 0) {
        return nullptr;
    }
    for (Texture& t : s->textures) {
        for (TextureLayer& l : t.layers) {
            if (l.id == id) {
                return &l;
            }
        }
    }
    return nullptr;
}

LWTLayerID HostAccess::firstLayer(LWTextureID id) {
    Texture* t = texture(id);
    return t && !t->layers.empty() ? t->layers.front().id : 0;
}

// The previous id is looked for only within the given texture; a layer of another one gives 0.
LWTLayerID HostAccess::nextLayer(LWTextureID id, LWTLayerID previous) {
    Texture* t = texture(id);
    if (t == nullptr) {
        return 0;
    }
    // Stops one short of the end, so the last layer has no successor. Writing i + 1 on the left
    // avoids subtracting from the size of an empty list, which would wrap.
    for (size_t i = 0; i + 1 < t->layers.size(); ++i) {
        if (t->layers[i].id == previous) {
            return t->layers[i + 1].id;
        }
    }
    return 0;
}

int HostAccess::layerType(LWTLayerID id) {
    TextureLayer* l = layer(id);
    // -1 marks an unknown layer, unlike the 0 used for missing handles.
    return l ? l->type : -1;
}

// The tag decides what data must point to: doubles for centre and size, an int for axis and
// projection, an LWImageID or an LWVMapID for the last two. A wrong pointer type cannot be noticed
// here. 1 means data was written; 0 means it was left alone.
int HostAccess::getParam(LWTLayerID id, int tag, void* data) {
    TextureLayer* l = layer(id);
    if (l == nullptr || data == nullptr) {
        return 0;
    }
    switch (tag) {
    case LWTXTAG_CENTER:
        std::copy(l->center.begin(), l->center.end(), static_cast<double*>(data));
        return 1;
    case LWTXTAG_SIZE:
        std::copy(l->size.begin(), l->size.end(), static_cast<double*>(data));
        return 1;
    case LWTXTAG_AXIS:
        *static_cast<int*>(data) = l->axis;
        return 1;
    case LWTXTAG_PROJECTION:
        *static_cast<int*>(data) = l->projection;
        return 1;
    case LWTXTAG_IMAGE:
        // Only image layers answer with an image.
        if (l->type != LWTLT_IMAGE) {
            return 0;
        }
        *static_cast<LWImageID*>(data) = l->image;
        return 1;
    case LWTXTAG_VMAP: {
        // The layer stores its UV map by name, so the id is looked up in the scene on each
        // request. scene() needs no check, as a layer was found in it.
        const LWVMapID vmap = l->uvMap.empty() ? 0 : scene()->vmapId(LWVMAP_TXUV, l->uvMap);
        if (vmap == 0) {
            return 0;
        }
        *static_cast<LWVMapID*>(data) = vmap;
        return 1;
    }
    default:
        return 0;
    }
}

// The position is taken in object coordinates; the object axis is the
// face's dominant axis for a cubic projection.
int HostAccess::evaluateUV(LWTLayerID id, int, int objectAxis, const double objectPos[3], const double[3],
                           double uv[2]) {
    TextureLayer* l = layer(id);
    if (l == nullptr || objectPos == nullptr || uv == nullptr) {
        return 0;
    }
    // The projection may have no result for this position; uv then keeps its old contents and the
    // caller gets 0.
    const auto projected = projectUV(*l, objectAxis, {objectPos[0], objectPos[1], objectPos[2]});
    if (!projected) {
        return 0;
    }
    uv[0] = (*projected)[0];
    uv[1] = (*projected)[1];
    return 1;
}

// ---- "LW Image List 3"

Image* HostAccess::image(LWImageID id) {
    return findIn(scene() ? &scene()->images : nullptr, id);
}

LWImageID HostAccess::imageFirst() {
    return firstIn(scene() ? &scene()->images : nullptr);
}

LWImageID HostAccess::imageNext(LWImageID id) {
    return nextIn(scene() ? &scene()->images : nullptr, id);
}

const char* HostAccess::imageName(LWImageID id) {
    Image* i = image(id);
    return i ? i->name.c_str() : nullptr;
}

// The frame is ignored: the same file name is returned for each frame.
const char* HostAccess::imageFile(LWImageID id, LWFrame) {
    Image* i = image(id);
    return i ? i->fileName.c_str() : nullptr;
}

} // namespace headless
