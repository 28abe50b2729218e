#include "platform/engine/Component.h"

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace salvo {

Transform& Component::transform() const { return object_->transform(); }

Scene& Component::scene() const { return object_->scene(); }

void Component::RegisterInvokable(std::string name, std::function<void()> operation) {
    invokables_[std::move(name)] = std::move(operation);
}

bool Component::HasInvokable(std::string_view name) const {
    return invokables_.find(std::string(name)) != invokables_.end();
}

void Component::Invoke(std::string_view name, double seconds) {
    if (!HasInvokable(name)) {
        Log("Component::Invoke: no operation named \"" + std::string(name) + "\" on " +
            object_->name);
        return;
    }
    scene().ScheduleCall(*this, std::string(name), seconds);
}

void Component::StartRoutine(Routine routine) { scene().AddRoutine(*this, std::move(routine)); }

}  // namespace salvo
