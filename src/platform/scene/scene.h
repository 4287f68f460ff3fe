// The scene graph: named, tagged objects in a hierarchy, each with components.
//
// Promises:
// - Objects live in one Scene and are referred to by ObjectRef, which reports that its object no
//   longer exists once the object has been destroyed.
// - Destruction (now or after a delay) takes effect at the end of the frame in which it is due;
//   until then the object, its components and raw pointers to them stay valid.
// - find() looks among objects active in the hierarchy; forEachWithTag() visits every object
//   with the tag, shown or hidden. Both walk the scene in scene order (depth first, children in
//   index order, roots in creation order).
// - Templates are objects kept outside the live scene: they are never found, updated or drawn,
//   only copied by instantiate(), which copies the subtree with every component's settings.
// - Behaviours get Awake when created active (or when first seen active), Start before their
//   first Update, and Update every frame while active in the hierarchy.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/types.h"

namespace eng {

class Engine;
class Scene;
class GameObject;
struct Picture;  // platform/storage/resources.h

/* REFERENCES */

// A weak reference to a scene object.
class ObjectRef {
 public:
  ObjectRef() = default;
  // The object, or nullptr when it has been destroyed (or the reference is empty).
  GameObject* get() const;
  bool exists() const { return get() != nullptr; }
  explicit operator bool() const { return exists(); }
  GameObject* operator->() const;
  friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
  // A number no other object of the scene has had or will have (an object made where a
  // destroyed one lay in memory has another).
  std::uint64_t id() const { return (std::uint64_t{slot_} << 32) | gen_; }

 private:
  friend class Scene;
  Scene* scene_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t gen_ = 0;
};

// Maps objects of a template subtree to their copies while a template is instantiated.
class RefRemap {
 public:
  void add(const GameObject* from, GameObject* to) { map_[from] = to; }
  // The copy of the object `r` refers to, or `r` itself when it lies outside the template.
  ObjectRef operator()(const ObjectRef& r) const;

 private:
  std::unordered_map<const GameObject*, GameObject*> map_;
};

/* COMPONENTS */

class Behaviour;

class Component {
 public:
  virtual ~Component() = default;
  GameObject& gameObject() const { return *owner_; }
  // The component's own type (Cloneable<T> sets it), so that finding a component of a final
  // type is one comparison rather than a dynamic_cast for every component of the object.
  const void* kind() const { return kind_; }
  // This component as a behaviour, or null: the frame phases ask it of every component.
  Behaviour* asBehaviour() const { return behaviour_; }
  // A copy with the same settings, for instantiating templates.
  virtual std::unique_ptr<Component> clone() const = 0;
  // Calls the operation `op` with the text argument `arg` if this component has one of that name.
  virtual bool invoke(std::string_view /*op*/, std::string_view /*arg*/) { return false; }
  // Redirects references into a copied template subtree to the copy.
  virtual void remap(const RefRemap&) {}

 protected:
  Component() = default;
  Component(const Component&) = default;
  // An assigned component keeps its own object, type and behaviour.
  Component& operator=(const Component&) { return *this; }

 private:
  friend class GameObject;
  template <class T, class Base>
  friend class Cloneable;
  friend class Behaviour;
  GameObject* owner_ = nullptr;
  const void* kind_ = nullptr;
  Behaviour* behaviour_ = nullptr;
};

// One address per component type: what Component::kind() holds.
template <class T>
inline constexpr char kComponentKind = 0;

// Implements clone() for a component type T deriving from Base.
template <class T, class Base = Component>
class Cloneable : public Base {
 public:
  Cloneable() { this->kind_ = &kComponentKind<T>; }
  Cloneable(const Cloneable& o) : Base(o) { this->kind_ = &kComponentKind<T>; }
  std::unique_ptr<Component> clone() const override {
    static_assert(std::is_copy_constructible_v<T>,
                  "components are copied with templates: give them copyable members");
    return std::make_unique<T>(static_cast<const T&>(*this));
  }
};

// A component with a life cycle driven by the frame loop.
class Behaviour : public Component {
 public:
  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  bool enabled = true;

 protected:
  Behaviour() { behaviour_ = this; }
  Behaviour(const Behaviour& o) : Component(o), enabled(o.enabled) { behaviour_ = this; }

 private:
  friend class Scene;
  bool awoken_ = false;
  bool started_ = false;
};

/* OBJECTS */

class GameObject {
 public:
  GameObject(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)) {}
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Scene& scene() const { return scene_; }
  ObjectRef ref() const;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool a);
  bool isTemplate() const { return template_; }
  bool destroyPending() const { return destroyPending_; }

  /* HIERARCHY */
  GameObject* parent() const { return parent_; }
  std::size_t childCount() const { return children_.size(); }
  GameObject* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<GameObject*>& children() const { return children_; }

  /* TRANSFORM: positions in reference pixels, origin at the parent's centre, y up */
  Vec3 localPosition() const { return localPos_; }
  void setLocalPosition(Vec3 p) { localPos_ = p; }
  Vec3 position() const;
  void setPosition(Vec3 world);
  float localRotation() const { return localRot_; }  // degrees about z
  void setLocalRotation(float deg) { localRot_ = deg; }
  float rotation() const;
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { localScale_ = s; }
  Vec3 lossyScale() const;
  // Size of the object's rectangle (width, height) before scaling; 0 for objects without one.
  Vec3 size() const { return size_; }
  void setSize(Vec3 s) { size_ = s; }

  /* COMPONENTS */
  template <class T>
  T* get() const {
    if constexpr (std::is_final_v<T>) {
      for (auto& c : components_)
        if (c->kind() == &kComponentKind<T>) return static_cast<T*>(c.get());
    } else {
      for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T, class... Args>
  T& add(Args&&... args) {
    return static_cast<T&>(attach(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component& attach(std::unique_ptr<Component> c);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  Scene& scene_;
  std::string name_;
  std::string tag_;
  bool active_ = true;
  bool template_ = false;
  bool destroyPending_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  Vec3 localPos_{};
  float localRot_ = 0;
  Vec3 localScale_{1, 1, 1};
  Vec3 size_{};
  std::vector<std::unique_ptr<Component>> components_;
  std::uint32_t slot_ = 0;
};

/* THE SCENE */

class Scene {
 public:
  explicit Scene(Engine& engine) : engine_(engine) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return engine_; }

  /* CREATION */
  // A new live object, the last child of `parent` (or the last root when `parent` is null).
  GameObject& create(std::string name, GameObject* parent = nullptr);
  // A new template root (or a child of one when `parent` is a template object).
  GameObject& createTemplate(std::string name, GameObject* parent = nullptr);
  // Copies the template subtree as the last child of `parent`, placed at world position `pos`
  // with world rotation `rotation`, components copied with their settings. Behaviours of the
  // copy get Awake before this returns.
  GameObject& instantiate(const GameObject& tmpl, GameObject* parent, Vec3 pos, float rotation);
  // Calls Awake on every behaviour active in the hierarchy that has not had it (after loading).
  void awakeAll();

  /* DESTRUCTION */
  // Destroys `obj` and its subtree at the end of the frame whose clock reaches now + delay.
  void destroy(GameObject& obj, double delaySeconds = 0);
  // The destruction phase of a frame: removes every object whose destruction is due.
  void destroyDue(Micros now);

  /* LOOKUP */
  GameObject* find(std::string_view name) const;                        // active in the hierarchy
  GameObject* findAny(std::string_view name, std::size_t k = 0) const;  // k-th, shown or not
  GameObject* findTemplate(std::string_view name) const;
  // Visits every live object, in scene order; `f` returns false to stop.
  template <class F>
  void forEach(F&& f) const {
    for (GameObject* r : roots_)
      if (!visit(*r, f)) return;
  }
  template <class F>
  void forEachWithTag(std::string_view tag, F&& f) const {
    forEach([&](GameObject& o) {
      if (o.tag() == tag && !o.destroyPending()) f(o);
      return true;
    });
  }
  ObjectRef refOf(const GameObject& o) const;

  /* FRAME PHASES */
  void startPhase();
  void updatePhase();

  // Re-arranges the children of `parent` if it has a layout.
  void relayout(GameObject& parent);

  /* PICTURES SOON */
  // Pictures the game is likely to show next (the backgrounds of the catalogue pages one arrow
  // away): a front end that decodes pictures may decode these ahead, so that the frame that
  // shows one does not wait for it. The list replaces the one before.
  void setPicturesSoon(std::initializer_list<std::shared_ptr<const Picture>> pictures) {
    picturesSoon_.assign(pictures);
  }
  const std::vector<std::shared_ptr<const Picture>>& picturesSoon() const { return picturesSoon_; }

  /* SINGLE INSTANCES: services that the scene holds one of, reached by type */
  // The live instance of T, or null when there is none or its object has been destroyed.
  template <class T>
  T* instance() const {
    auto it = instances_.find(std::type_index(typeid(T)));
    if (it == instances_.end() || !it->second.first.exists()) return nullptr;
    return static_cast<T*>(it->second.second);
  }
  template <class T>
  void setInstance(T& c) {
    instances_[std::type_index(typeid(T))] = {c.gameObject().ref(), &c};
  }

 private:
  friend class ObjectRef;
  friend class GameObject;
  struct Slot {
    std::unique_ptr<GameObject> obj;
    std::uint32_t gen = 1;
  };
  struct PendingDestroy {
    ObjectRef ref;
    Micros due;
  };

  GameObject& allocate(std::string name, GameObject* parent, bool isTemplate);
  GameObject& copyTree(const GameObject& src, GameObject* parent, RefRemap& remap);
  void release(GameObject& obj);
  template <class F>
  static bool visit(GameObject& o, F& f) {
    if (!f(o)) return false;
    for (std::size_t i = 0; i < o.children_.size(); ++i)
      if (!visit(*o.children_[i], f)) return false;
    return true;
  }
  // The behaviours of the active objects, in the order of the tree, into scratch_ (those not
  // started yet only, or all). The list is walked for again only after the tree has changed.
  void collectBehaviours(bool onlyUnstarted);
  void collectBehaviours(GameObject& o);
  // An object was added, removed or (de)activated, or got a component.
  void changed() { ++structure_; }

  Engine& engine_;
  std::vector<std::shared_ptr<const Picture>> picturesSoon_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<GameObject*> roots_;
  std::vector<GameObject*> templates_;
  std::vector<PendingDestroy> pending_;
  std::vector<Behaviour*> scratch_;     // reused every frame
  std::vector<Behaviour*> behaviours_;  // as of the tree's state `collected_`
  std::uint64_t structure_ = 1;
  std::uint64_t collected_ = 0;
  std::unordered_map<std::type_index, std::pair<ObjectRef, Component*>> instances_;
};

}  // namespace eng
