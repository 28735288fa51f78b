local reps = tonumber(arg and arg[1]) or 1
local Point = {}
Point.__index = Point
function Point.new() return setmetatable({ x = nil, y = nil }, Point) end
function Point:dist2() return self.x * self.x + self.y * self.y end
local t0 = os.clock()
local s
for rep = 1, reps do
  s = 0
  for i = 1, 100000 do
    local p = Point.new()
    p.x = i % 100
    p.y = 3
    s = s + p:dist2()
  end
end
print("time " .. ((os.clock() - t0) / reps) .. " check " .. s)
