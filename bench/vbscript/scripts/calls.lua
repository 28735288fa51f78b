local reps = tonumber(arg and arg[1]) or 1
local function add(a, b) return a + b end
local Acc = {}
Acc.__index = Acc
function Acc:put(v) self.total = self.total + v end
local t0 = os.clock()
local s, o
for rep = 1, reps do
  o = setmetatable({ total = 0 }, Acc)
  s = 0
  for i = 1, 300000 do
    s = add(s, i)
    o:put(i)
  end
end
print("time " .. ((os.clock() - t0) / reps) .. " check " .. (s + o.total))
