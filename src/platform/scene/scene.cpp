#include "platform/scene/scene.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/engine.h"
#include "platform/scene/elements.h"

namespace eng {

/* REFERENCES */

GameObject* ObjectRef::get() const {
  if (!scene_ || slot_ >= scene_->slots_.size()) return nullptr;
  const auto& s = scene_->slots_[slot_];
  return s.gen == gen_ ? s.obj.get() : nullptr;
}

GameObject* ObjectRef::operator->() const {
  GameObject* o = get();
  assert(o && "ObjectRef used after its object was destroyed: check exists() first");
  return o;
}

ObjectRef RefRemap::operator()(const ObjectRef& r) const {
  GameObject* o = r.get();
  if (!o) return r;
  auto it = map_.find(o);
  return it == map_.end() ? r : it->second->ref();
}

/* OBJECTS */

ObjectRef GameObject::ref() const {
  return scene_.refOf(*this);
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return !template_;
}

Vec3 GameObject::position() const {
  if (!parent_) return localPos_;
  return parent_->position() +
         rotatedZ(scaled(localPos_, parent_->lossyScale()), parent_->rotation());
}

void GameObject::setPosition(Vec3 world) {
  if (!parent_) {
    localPos_ = world;
    return;
  }
  const Vec3 s = parent_->lossyScale();
  const Vec3 d = rotatedZ(world - parent_->position(), -parent_->rotation());
  localPos_ = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : d.z};
}

float GameObject::rotation() const {
  return parent_ ? parent_->rotation() + localRot_ : localRot_;
}

Vec3 GameObject::lossyScale() const {
  return parent_ ? scaled(parent_->lossyScale(), localScale_) : localScale_;
}

void GameObject::setActive(bool a) {
  if (a == active_) return;
  active_ = a;
  scene_.changed();
}

Component& GameObject::attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  components_.push_back(std::move(c));
  scene_.changed();
  return *components_.back();
}

/* THE SCENE */

Scene::~Scene() {
  // Components may refer to each other while they are destroyed: drop them before the objects.
  for (auto& s : slots_)
    if (s.obj) s.obj->components_.clear();
}

ObjectRef Scene::refOf(const GameObject& o) const {
  ObjectRef r;
  r.scene_ = const_cast<Scene*>(this);
  r.slot_ = o.slot_;
  r.gen_ = slots_[o.slot_].gen;
  return r;
}

GameObject& Scene::allocate(std::string name, GameObject* parent, bool isTemplate) {
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  obj->slot_ = slot;
  obj->template_ = isTemplate;
  obj->parent_ = parent;
  GameObject& ref = *obj;
  slots_[slot].obj = std::move(obj);
  changed();
  if (parent)
    parent->children_.push_back(&ref);
  else
    (isTemplate ? templates_ : roots_).push_back(&ref);
  return ref;
}

GameObject& Scene::create(std::string name, GameObject* parent) {
  assert((!parent || !parent->isTemplate()) && "use createTemplate for objects inside templates");
  return allocate(std::move(name), parent, false);
}

GameObject& Scene::createTemplate(std::string name, GameObject* parent) {
  assert((!parent || parent->isTemplate()) && "a template's children must be template objects");
  return allocate(std::move(name), parent, true);
}

GameObject& Scene::copyTree(const GameObject& src, GameObject* parent, RefRemap& remap) {
  GameObject& o = allocate(src.name_, parent, false);
  o.tag_ = src.tag_;
  o.active_ = src.active_;
  o.localPos_ = src.localPos_;
  o.localRot_ = src.localRot_;
  o.localScale_ = src.localScale_;
  o.size_ = src.size_;
  remap.add(&src, &o);
  for (auto& c : src.components_) o.attach(c->clone());
  for (GameObject* c : src.children_) copyTree(*c, &o, remap);
  return o;
}

GameObject& Scene::instantiate(const GameObject& tmpl, GameObject* parent, Vec3 pos,
                               float rotation) {
  RefRemap remap;
  GameObject& copy = copyTree(tmpl, parent, remap);
  auto remapAll = [&](GameObject& o) {
    for (auto& c : o.components_) c->remap(remap);
    return true;
  };
  visit(copy, remapAll);
  copy.setPosition(pos);
  copy.localRot_ = parent ? rotation - parent->rotation() : rotation;
  if (parent) relayout(*parent);
  if (copy.activeInHierarchy()) {
    auto awake = [](GameObject& o) {
      if (!o.activeInHierarchy()) return true;
      for (auto& c : o.components_)
        if (Behaviour* b = c->asBehaviour(); b && !b->awoken_) {
          b->awoken_ = true;
          b->Awake();
        }
      return true;
    };
    visit(copy, awake);
  }
  return copy;
}

void Scene::awakeAll() {
  collectBehaviours(false);
  for (Behaviour* b : scratch_)
    if (!b->awoken_) {
      b->awoken_ = true;
      b->Awake();
    }
}

void Scene::relayout(GameObject& parent) {
  if (auto* grid = parent.get<GridLayout>()) grid->arrange(parent);
}

void Scene::destroy(GameObject& obj, double delaySeconds) {
  if (obj.template_) return;
  const Micros now = engine_.clock().now();
  pending_.push_back({obj.ref(), delaySeconds > 0 ? now + toMicros(delaySeconds) : now});
}

void Scene::release(GameObject& obj) {
  changed();
  for (GameObject* c : obj.children_) release(*c);
  obj.children_.clear();
  obj.components_.clear();
  auto& s = slots_[obj.slot_];
  ++s.gen;
  free_.push_back(obj.slot_);
  s.obj.reset();
}

void Scene::destroyDue(Micros now) {
  if (pending_.empty()) return;
  // Mark first, so that layouts skip everything that goes in this phase. What is not yet due
  // is kept in order, in one pass (erasing entries one by one took time in the square of their
  // number: tens of thousands of destroys made one frame last seconds).
  std::vector<GameObject*> going;
  std::size_t kept = 0;
  for (PendingDestroy& p : pending_) {
    GameObject* o = p.ref.get();
    if (!o) continue;
    if (p.due <= now) {
      if (!o->destroyPending_) {
        o->destroyPending_ = true;
        going.push_back(o);
      }
      continue;
    }
    pending_[kept++] = std::move(p);
  }
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(kept), pending_.end());
  std::vector<GameObject*> parents;
  for (GameObject* o : going) {
    // Skip objects whose ancestor goes too: releasing the ancestor releases them.
    bool ancestorGoes = false;
    for (GameObject* p = o->parent_; p; p = p->parent_)
      if (p->destroyPending_) ancestorGoes = true;
    if (ancestorGoes) continue;
    auto& list = o->parent_ ? o->parent_->children_ : roots_;
    list.erase(std::find(list.begin(), list.end(), o));
    if (o->parent_ && std::find(parents.begin(), parents.end(), o->parent_) == parents.end())
      parents.push_back(o->parent_);
    release(*o);
  }
  for (GameObject* p : parents) relayout(*p);
}

GameObject* Scene::find(std::string_view name) const {
  GameObject* found = nullptr;
  forEach([&](GameObject& o) {
    if (o.name() == name && o.activeInHierarchy()) {
      found = &o;
      return false;
    }
    return true;
  });
  return found;
}

GameObject* Scene::findAny(std::string_view name, std::size_t k) const {
  GameObject* found = nullptr;
  forEach([&](GameObject& o) {
    if (o.name() == name && k-- == 0) {
      found = &o;
      return false;
    }
    return true;
  });
  return found;
}

GameObject* Scene::findTemplate(std::string_view name) const {
  for (GameObject* t : templates_)
    if (t->name() == name) return t;
  return nullptr;
}

void Scene::collectBehaviours(bool onlyUnstarted) {
  if (collected_ != structure_) {
    behaviours_.clear();
    for (GameObject* r : roots_) collectBehaviours(*r);
    collected_ = structure_;
  }
  // A copy: what the behaviours do while they run may change the tree, and so the list.
  scratch_.clear();
  for (Behaviour* b : behaviours_)
    if (!onlyUnstarted || !b->started_) scratch_.push_back(b);
}

void Scene::collectBehaviours(GameObject& o) {
  // An object shown nowhere hides its whole subtree: it is not walked.
  if (!o.active_ || o.template_) return;
  for (auto& c : o.components_)
    if (Behaviour* b = c->asBehaviour()) behaviours_.push_back(b);
  for (std::size_t i = 0; i < o.children_.size(); ++i) collectBehaviours(*o.children_[i]);
}

void Scene::startPhase() {
  collectBehaviours(true);
  for (Behaviour* b : scratch_) {
    if (!b->awoken_) {
      b->awoken_ = true;
      b->Awake();
    }
  }
  for (Behaviour* b : scratch_) {
    if (b->started_ || !b->enabled) continue;
    b->started_ = true;
    b->Start();
  }
}

void Scene::updatePhase() {
  collectBehaviours(false);
  for (Behaviour* b : scratch_)
    if (b->started_ && b->enabled && b->gameObject().activeInHierarchy() &&
        !b->gameObject().destroyPending())
      b->Update();
}

}  // namespace eng
