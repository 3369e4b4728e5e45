/*
 * Recycles float vectors between calls through one mutex-guarded pool. TakeResultStorage removes a
 * vector from the pool, ResultArray ties it to a capsule that the numpy array holds, and the
 * capsule's destructor hands it back through Return. The byte total covers vectors lying in the
 * pool, not those lent out.
 */
#include "python/src/result_storage.h"

#include <mutex>

namespace orvik::python {
namespace {

constexpr size_t kPoolBytes = size_t{256} << 20;
constexpr size_t kPoolArrays = 64;

struct Pool {
  std::mutex lock;
  std::vector<std::unique_ptr<std::vector<float>>> free;
  size_t bytes = 0;
};

// Never destroyed: arrays may be freed while the interpreter shuts down.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

void Return(std::vector<float>* raw) {
  std::unique_ptr<std::vector<float>> storage(raw);
  Pool& pool = ThePool();
  const size_t bytes = storage->capacity() * sizeof(float);
  std::lock_guard<std::mutex> hold(pool.lock);
  // `storage` is declared before `hold`, so this return unlocks first and frees the memory outside
  // the lock.
  if (pool.free.size() >= kPoolArrays || pool.bytes + bytes > kPoolBytes) return;  // freed here
  pool.bytes += bytes;
  pool.free.push_back(std::move(storage));
}

}  // namespace

std::unique_ptr<std::vector<float>> TakeResultStorage(size_t values) {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> hold(pool.lock);
  size_t best = pool.free.size();
  for (size_t k = 0; k < pool.free.size(); ++k) {
    const size_t capacity = pool.free[k]->capacity();
    // For 1000 values this accepts capacities from 1000 to 6096.
    if (capacity < values || capacity > 2 * values + 4096) continue;
    if (best == pool.free.size() || capacity < pool.free[best]->capacity()) best = k;
  }
  if (best == pool.free.size()) return std::make_unique<std::vector<float>>();
  std::unique_ptr<std::vector<float>> storage = std::move(pool.free[best]);
  // The last entry fills the gap; if best is itself last, an already empty pointer is popped.
  pool.free[best] = std::move(pool.free.back());
  pool.free.pop_back();
  pool.bytes -= storage->capacity() * sizeof(float);
  return storage;
}

pybind11::array_t<float> ResultArray(std::unique_ptr<std::vector<float>> storage, size_t size) {
  std::vector<float>* raw = storage.release();
  pybind11::capsule owner(raw, [](void* p) { Return(static_cast<std::vector<float>*>(p)); });
  return pybind11::array_t<float>(static_cast<pybind11::ssize_t>(size), raw->data(), owner);
}

}  // namespace orvik::python
