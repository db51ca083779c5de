// The host's port bus and simulated time: routes port accesses to the
// attached devices (the timer being built in, behind them), charges each
// access its bus time, and raises the timer's interrupts as time passes.
#include <algorithm>

#include "platform/host/simulated_pc.h"

namespace host {

using detail::pc;

void bus_attach(PortDevice* device) { pc().devices.push_back(device); }

void bus_detach(PortDevice* device) {
  auto& devices = pc().devices;
  devices.erase(std::remove(devices.begin(), devices.end(), device), devices.end());
}

void bus_detach_all() { pc().devices.clear(); }

uint64_t bus_now() { return pc().now; }

void bus_advance_to(uint64_t when) {
  detail::SimulatedPc& m = pc();
  while (m.pit.next_due() <= when) {
    // A handler that overruns the period makes the next interrupt late;
    // time never runs backwards.
    m.now = std::max(m.now, m.pit.next_due());
    m.pit.take_due();
    detail::raise_irq0();
  }
  m.now = std::max(m.now, when);
}

namespace {

DirectPortOut direct_out = nullptr;
DirectPortIn direct_in = nullptr;

PortDevice* device_for(uint16_t port) {
  detail::SimulatedPc& m = pc();
  for (PortDevice* device : m.devices) {
    if (device->claims(port)) {
      return device;
    }
  }
  return m.pit.claims(port) ? &m.pit : nullptr;
}

// The bus's reading when nothing drives it.
constexpr uint8_t FLOATING_BUS = 0xFF;

}  // namespace

void bus_set_direct_ports(DirectPortOut out, DirectPortIn in) {
  direct_out = out;
  direct_in = in;
}

}  // namespace host

void platform_port_out(uint16_t port, uint8_t value) {
  if (host::direct_out) {
    host::direct_out(port, value);
    return;
  }
  if (host::PortDevice* device = host::device_for(port)) {
    device->write(port, value, host::bus_now());
  }
  host::bus_advance_to(host::bus_now() + host::PORT_ACCESS_CYCLES);
}

uint8_t platform_port_in(uint16_t port) {
  if (host::direct_in) return host::direct_in(port);
  host::PortDevice* device = host::device_for(port);
  const uint8_t value = device ? device->read(port, host::bus_now()) : host::FLOATING_BUS;
  host::bus_advance_to(host::bus_now() + host::PORT_ACCESS_CYCLES);
  return value;
}
